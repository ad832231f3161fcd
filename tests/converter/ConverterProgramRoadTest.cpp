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

// A timeline of one item as the conversion window hands a media-file task
// over: the item added through the "SimpleEditImporter", saved, converted by
// an installed profile (MP4 H.264 unless told) into output. The task's final
// state.
int convertItem(const AVBased::SEItemInfo& item, const std::string& output,
                const TestSupport::TempDir& dir, int profileId = 10001001) {
    ProfilePtr profile = installedProfile(profileId);
    EngineHandles::ManagerPtr manager(CreateAVManager(binFolder().c_str(), 0));
    if (!profile || !manager) {
        return -1;
    }
    EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    auto* timeline = importer ? static_cast<AVBased::ISimpleEditTimeLine*>(
                                    importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                              : nullptr;
    const std::string seix = dir.file("task.seix");
    if (!timeline || !importer->Reset(0) ||
        !timeline->SetStreamMode(AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_VIDEO) ||
        !timeline->SetFrameRate(0) || timeline->InsertItem2(-1, &item) != 0 ||
        !timeline->SaveToFile(seix.c_str())) {
        ADD_FAILURE() << GetTarvoException()->GetMessage();
        return -1;
    }
    ConverterPtr converter(CreateAVConverter(manager.get()));
    const int id = converter ? converter->AddTask(seix.c_str(), output.c_str(), profile.get(), 0,
                                                  AVBased::IMPORTER_SIMPLE_EDIT)
                             : -1;
    if (id < 0 || !runToEnd(*converter)) {
        return -1;
    }
    return converter->GetTaskInfo(id)->state.load();
}

}  // namespace

// The sound track chosen for a task reaches the output: the second track
// of a two-track file, named in the locator as the dispatch writes it, is
// the one heard.
TEST(ConverterProgramRoad, ChosenSecondSoundTrackIsTheOneHeard) {
    ASSERT_FALSE(MediaSamples::twoTrackClip().empty());
    TestSupport::TempDir dir;
    // The sound tracks: 440 Hz, then 880 Hz.
    const std::string locator = fileTaskLocator(MediaSamples::twoTrackClip(), 1);
    ASSERT_FALSE(locator.empty());
    AVBased::SEItemInfo item;
    item.url = locator.c_str();
    const std::string output = dir.file("second.mp4");
    ASSERT_EQ(convertItem(item, output, dir), AVBased::CONVERT_TASK_FINISHED) << locator;
    const double chosen = MediaSamples::toneLevel(output, 0, -1, 880, 0.5, 2.5);
    const double other = MediaSamples::toneLevel(output, 0, -1, 440, 0.5, 2.5);
    EXPECT_GT(chosen, 0.05) << locator;
    EXPECT_LT(other, chosen / 10) << locator;
}

// A subtitle stream chosen for a task (the dispatch names it in the locator)
// goes out with the picture as the container takes it: copied into
// Matroska, as timed text into MP4; none chosen, none goes out; a container
// without subtitles fails the task with the reason.
TEST(ConverterProgramRoad, ChosenSubtitleReachesTheOutputAsItsContainerTakesIt) {
    ASSERT_FALSE(TestClips::subtitledClip().empty());
    struct Case {
        int profile;
        const char* output;
        int subtitle;       // the subtitle box's choice: its first stream or none
        const char* codec;  // of the output's subtitles; "" none; "fail" refused
    };
    for (const Case& c :
         {Case{10001003, "chosen.mkv", 0, "subrip"}, Case{10001001, "chosen.mp4", 0, "mov_text"},
          Case{10001003, "none.mkv", kSubtitleBoxNone, ""},
          Case{10001004, "chosen.avi", 0, "fail"}}) {
        TestSupport::TempDir dir;
        const std::string locator = fileTaskLocator(TestClips::subtitledClip(), 0, c.subtitle);
        ASSERT_FALSE(locator.empty());
        AVBased::SEItemInfo item;
        item.url = locator.c_str();
        const std::string output = dir.file(c.output);
        AppLog log;
        const int state = convertItem(item, output, dir, c.profile);
        if (std::string(c.codec) == "fail") {
            EXPECT_EQ(state, AVBased::CONVERT_TASK_ERROR) << c.output;
            EXPECT_TRUE(log.contains("cannot hold the subtitles")) << log.text();
            EXPECT_FALSE(MediaProbe::probe(output).readable) << c.output;
            continue;
        }
        ASSERT_EQ(state, AVBased::CONVERT_TASK_FINISHED) << c.output << "\n" << log.text();
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        const MediaProbe::StreamFacts* subtitles = facts.first("subtitle");
        if (std::string(c.codec).empty()) {
            EXPECT_EQ(subtitles, nullptr) << c.output;
            continue;
        }
        ASSERT_NE(subtitles, nullptr) << c.output;
        EXPECT_EQ(subtitles->codec, c.codec);
        const std::string srt = dir.file("back.srt");
        ASSERT_TRUE(MediaProbe::ffmpeg("-i " + output + " -map 0:s:0 " + srt));
        const std::string text = TestSupport::readFile(srt);
        EXPECT_NE(text.find("Hello"), std::string::npos) << text;
        EXPECT_NE(text.find("World"), std::string::npos) << text;
    }
}

// Crop margins of a task, each of its own side and all different: the
// output's corners show the source's pixels just inside those margins.
TEST(ConverterProgramRoad, UnevenCropMarginsEachCutTheirOwnSide) {
    ASSERT_FALSE(MediaSamples::gradientClip().empty());
    TestSupport::TempDir dir;
    const int left = 16, top = 24, right = 64, bottom = 56;
    AVBased::SEItemInfo item;
    const std::string url = MediaSamples::gradientClip();
    item.url = url.c_str();
    // The record carries left and top as offsets, right and bottom as
    // margins (frame size less the crop rectangle's far edge).
    item.cropLeft = left;
    item.cropTop = top;
    item.cropRight = right;
    item.cropBottom = bottom;
    const std::string output = dir.file("crop.mp4");
    ASSERT_EQ(convertItem(item, output, dir), AVBased::CONVERT_TASK_FINISHED);
    const MediaSamples::Picture p = MediaSamples::pictureAt(output, 1.0);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(MediaSamples::gradientCutProblem(p, left, top, right, bottom), "");
}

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
    const std::string firstUrl = fileTaskLocator(TestClips::clip());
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
    const std::string secondUrl = fileTaskLocator(MediaSamples::markedClip());
    second.url = secondUrl.c_str();
    ASSERT_EQ(timeline->InsertItem2(-1, &second), 1);
    ASSERT_TRUE(timeline->SetItemAudioFade(1, 500, 500));
    ASSERT_TRUE(
        addEffect(timeline, 1, AVBased::AVPROC_REVERSE, {"mirror", "vertical"}, {"1", "0"}));
    ASSERT_TRUE(timeline->SetItemDeinterlace(1, false));
    ASSERT_TRUE(timeline->SetItemVolume(1, 1.0));
    ASSERT_TRUE(timeline->SaveToFile(seix.c_str())) << GetTarvoException()->GetMessage();

    // A remux task as AddRemuxTask adds it.
    const std::string remuxed = dir.file("part.mp4");
    const int remuxTask = converter->AddTask(fileTaskLocator(TestClips::longClip()).c_str(),
                                             remuxed.c_str(), copy.get(), 0, nullptr);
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
