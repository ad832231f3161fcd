// Stepping one picture at a time, the current picture a caller may copy,
// and the trim features that locate it.
#include <gtest/gtest.h>

#include "PlayerKit.h"
#include "TestMedia.h"

using namespace PlayerKit;
using namespace std::chrono_literals;

namespace {

AVBased::IPlayerAdvanced* stepsOf(AVBased::IPlayer* player) {
    return static_cast<AVBased::IPlayerAdvanced*>(
        player->GetInterface(AVBased::PLAYER_INTERFACE_ADVANCED));
}

}  // namespace

TEST(PlayerStep, NextAndPreviousMoveByExactlyOnePicture) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    AVBased::IPlayerAdvanced* steps = stepsOf(player.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Seek(1000));
    ASSERT_EQ(watcher.nextPicture(0).number, 25);
    // Across the keyframe at picture 37 and back.
    const int moves[] = {+1, +1, -1, -1, -1, +1, +1, +1, +1, +1, +1,
                         +1, +1, +1, +1, +1, +1, +1, +1, -1, -1, -1};
    int expected = 25;
    for (int move : moves) {
        const size_t before = watcher.pictures().size();
        ASSERT_TRUE(move > 0 ? steps->NextFrame() : steps->PreviousFrame())
            << GetTarvoException()->GetMessage();
        expected += move;
        EXPECT_EQ(player->GetState(), AVBased::PLAYER_PAUSED);
        EXPECT_EQ(player->GetPosition(), static_cast<uint32_t>(expected * 40));
        EXPECT_EQ(watcher.nextPicture(before).number, expected);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(watcher.pictures().size(), std::size(moves) + 1);
}

TEST(PlayerStep, StepsStopAtTheEnds) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    AVBased::IPlayerAdvanced* steps = stepsOf(player.get());
    Watcher watcher(player.get());
    // From the start (nothing shown yet), the first step shows picture 0.
    ASSERT_TRUE(steps->NextFrame());
    EXPECT_EQ(watcher.nextPicture(0).number, 0);
    EXPECT_FALSE(steps->PreviousFrame());
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
    ASSERT_TRUE(steps->NextFrame());
    EXPECT_EQ(watcher.nextPicture(1).number, 1);

    ASSERT_TRUE(player->Seek(2960));
    EXPECT_EQ(watcher.nextPicture(2).number, 74);
    EXPECT_FALSE(steps->NextFrame());
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
    ASSERT_TRUE(steps->PreviousFrame());
    EXPECT_EQ(watcher.nextPicture(3).number, 73);
}

TEST(PlayerStep, StepWhilePlayingPauses) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    AVBased::IPlayerAdvanced* steps = stepsOf(player.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(
        watcher.waitForPicture(0, [](const Watcher::Picture& p) { return p.number >= 10; }));
    ASSERT_TRUE(steps->NextFrame());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PAUSED);
    const uint32_t at = player->GetPosition();
    std::this_thread::sleep_for(200ms);
    const auto pictures = watcher.pictures();
    EXPECT_EQ(pictures.back().timeMs, static_cast<int>(at));
    EXPECT_EQ(player->GetPosition(), at);
    // The step showed the picture after the one on screen.
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(pictures[pictures.size() - 1].number, pictures[pictures.size() - 2].number + 1);
}

TEST(PlayerStep, CurrentFrameAndTrimFeatureLocateThePictureShown) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    AVBased::IPlayerAdvanced* steps = stepsOf(player.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Seek(1840));
    watcher.nextPicture(0);

    AVBased::IRawVideoFrame* frame = nullptr;
    ASSERT_TRUE(player->GetCurrentFrame(&frame)) << GetTarvoException()->GetMessage();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TestMedia::counterOf(frame), 46);
    EXPECT_EQ(frame->GetTimeStamp(), 1840);
    // The caller's own copy: it outlives the player's moving on.
    ASSERT_TRUE(steps->NextFrame());
    watcher.nextPicture(1);
    EXPECT_EQ(TestMedia::counterOf(frame), 46);
    frame->Release();

    int first = 0;
    int second = 0;
    ASSERT_TRUE(steps->GetTrimFeature(1, first, second));
    EXPECT_EQ(first, 1880);
    EXPECT_EQ(second, 40);
    EXPECT_FALSE(steps->GetTrimFeature(2, first, second));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
}
