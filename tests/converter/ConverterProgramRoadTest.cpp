// The road of one batch as the program drives it: the conversion window's
// converter made from the AV manager, a timeline task added before its
// ".seix" file exists and written afterwards by the "SimpleEditImporter"
// (a merged second item with its own edits), a remux task with its time
// range, both run in one queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVBased.h"
#include "ConverterKit.h"
#include "EngineHandles.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

bool addEffect(AVBased::ISimpleEditTimeLine* t, int index, const char* name,
               std::vector<const char*> names, std::vector<const char*> values) {
    names.push_back(nullptr);
    values.push_back(nullptr);
    AVBased::SEEffectHandle effect =
        t->CreateFilterEffect(index, name, names.data(), values.data());
    return effect != nullptr && t->AddItemEffect(index, effect);
}

}  // namespace

TEST(ConverterProgramRoad, TimelineWrittenAfterAddingAndARemuxTaskInOneBatch) {
    ASSERT_FALSE(TestClips::clip().empty());
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    ProfilePtr profile = installedProfile(10001001);
    ProfilePtr copy = installedProfile(10001702);
    ASSERT_TRUE(profile && copy);
    TestSupport::TempDir dir;
    EngineHandles::ManagerPtr manager(CreateAVManager(binFolder().c_str(), 0));
    ASSERT_NE(manager, nullptr);
    ConverterPtr converter(CreateAVConverter(manager.get()));
    ASSERT_NE(converter, nullptr);
    converter->SetCpuCoreCount(2);
    converter->SetMaxProcessCount(2);
    EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    ASSERT_NE(importer, nullptr);
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    ASSERT_NE(timeline, nullptr);

    // As the conversion window adds the first task of a merged timeline.
    ASSERT_TRUE(importer->Reset(0));
    ASSERT_TRUE(timeline->SetStreamMode(AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_VIDEO));
    ASSERT_TRUE(timeline->SetFrameRate(0));
    const std::string firstUrl = TestClips::clip() + "?movieid=0&vstreamid=1&astreamid=2";
    AVBased::SEItemInfo first;
    first.url = firstUrl.c_str();
    first.trimStart = 500;
    first.trimEnd = 2500;
    ASSERT_EQ(timeline->InsertItem2(-1, &first), 0) << GetTarvoException()->GetMessage();
    const std::string seix = dir.file("batch.seix");
    const std::string merged = dir.file("merged.mp4");
    const int timelineTask = converter->AddTask(seix.c_str(), merged.c_str(), profile.get(), 0,
                                                AVBased::IMPORTER_SIMPLE_EDIT);
    ASSERT_GE(timelineTask, 0) << GetTarvoException()->GetMessage();

    // The merged second task: its item and edits, then the file is saved.
    AVBased::SEItemInfo second;
    second.url = MediaSamples::markedClip().c_str();
    ASSERT_EQ(timeline->InsertItem2(-1, &second), 1);
    ASSERT_TRUE(timeline->SetItemAudioFade(1, 500, 500));
    ASSERT_TRUE(
        addEffect(timeline, 1, AVBased::AVPROC_REVERSE, {"mirror", "vertical"}, {"1", "0"}));
    ASSERT_TRUE(timeline->SetItemDeinterlace(1, false));
    ASSERT_TRUE(timeline->SetItemVolume(1, 1.0));
    ASSERT_TRUE(timeline->SaveToFile(seix.c_str())) << GetTarvoException()->GetMessage();

    // A remux task as AddRemuxTask adds it.
    const std::string remuxed = dir.file("part.mp4");
    const int remuxTask =
        converter->AddTask(TestClips::longClip().c_str(), remuxed.c_str(), copy.get(), 0, nullptr);
    ASSERT_GE(remuxTask, 0);
    ASSERT_TRUE(converter->SetTaskTimeRange(remuxTask, 3000, 2000));

    ASSERT_TRUE(converter->HasPendingTasks());
    ASSERT_TRUE(converter->CanStart());
    ASSERT_TRUE(runToEnd(*converter));
    AVBased::ConvertTaskInfo* a = converter->GetTaskInfo(timelineTask);
    AVBased::ConvertTaskInfo* b = converter->GetTaskInfo(remuxTask);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_EQ(b->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_NEAR(a->duration.load(), 4.0, 0.05);
    EXPECT_NEAR(MediaProbe::probe(merged).duration, 4.0, 0.1);
    EXPECT_NEAR(MediaProbe::probe(remuxed).duration, 2.0, 0.1);
    // The second item, mirrored: its red corner went to the right.
    const MediaSamples::Picture p = MediaSamples::pictureAt(merged, 3.0);
    ASSERT_FALSE(p.empty());
    const MediaSamples::Rgb right = p.mean(p.width - 40, 8, 32, 32);
    EXPECT_GT(right.r, 150);
    EXPECT_LT(right.g, 80);

    // The stop thread's pass at the end of the batch.
    converter->Stop(true);
    converter->RemoveAllTasks();
    EXPECT_FALSE(converter->HasPendingTasks());
}
