// An edit timeline (".seix") plays as a source like a file: its items one
// after another on the timeline's clock.
#include <gtest/gtest.h>

#include "PlayerKit.h"
#include "TestMedia.h"
#include "TestSupport.h"

using namespace PlayerKit;
using namespace std::chrono_literals;

namespace {

std::string saveTimeline(const std::string& clip, const std::string& folder) {
    auto manager = EngineHandles::makeManager();
    EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    AVBased::SEItemInfo late;
    late.url = clip.c_str();
    late.trimStart = 2000;
    late.trimEnd = 3000;
    AVBased::SEItemInfo early;
    early.url = clip.c_str();
    early.trimStart = 0;
    early.trimEnd = 1000;
    EXPECT_EQ(timeline->InsertItem2(-1, &late), 0);
    EXPECT_EQ(timeline->InsertItem2(-1, &early), 1);
    const std::string path = folder + "/preview.seix";
    EXPECT_TRUE(timeline->SaveToFile(path.c_str())) << GetTarvoException()->GetMessage();
    return path;
}

}  // namespace

TEST(PlayerTimeline, ATimelinePlaysItsItemsInOrder) {
    TestSupport::TempDir folder;
    const std::string timeline =
        saveTimeline(TestMedia::path(TestMedia::Fixture::Counter), folder.path());
    auto opened = openSource(timeline);
    ASSERT_NE(opened->source, nullptr);
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(waitForEnd(player.get(), 15s));

    // Pictures 50 to 74 of the clip, then 0 to 24, on one clock from 0.
    const auto pictures = watcher.pictures();
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front().number, 50);
    EXPECT_EQ(pictures.back().number, 24);
    bool secondItem = false;
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].timeMs, pictures[i - 1].timeMs);
        if (pictures[i].number < pictures[i - 1].number) {
            EXPECT_FALSE(secondItem) << "the items went back twice";
            secondItem = true;
            EXPECT_GE(pictures[i].timeMs, 1000 - 40);
        }
        EXPECT_EQ(pictures[i].timeMs, (secondItem ? 1000 : -2000) + pictures[i].number * 40);
    }
    EXPECT_TRUE(secondItem);

    // Seeking lands in the second item.
    player->Pause();
    const size_t before = pictures.size();
    ASSERT_TRUE(player->Seek(1400));
    EXPECT_EQ(watcher.nextPicture(before).number, 10);
}
