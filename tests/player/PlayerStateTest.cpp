// The player's states and its refusals: what each operation does before a
// source is open, with bad arguments, and as playback moves on.
#include <gtest/gtest.h>

#include "PlayerKit.h"
#include "TestMedia.h"

using namespace PlayerKit;

// Two kinds of refusal are told apart: Open without a source reports an empty object, while the
// playback operations report a bad state.
TEST(PlayerState, WithoutSourceEveryOperationIsRefused) {
    PlayerPtr player(CreatePlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
    EXPECT_EQ(player->GetAVSource(), nullptr);
    EXPECT_FALSE(player->Open(2, 44100, 3, 0, 3));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_EMPTY_OBJECT);
    // These four share one signature, so a member pointer can run through them; Seek takes a time
    // and is checked on its own below.
    for (bool (AVBased::IPlayer::*operation)() :
         {&AVBased::IPlayer::Play, &AVBased::IPlayer::Pause, &AVBased::IPlayer::Stop,
          &AVBased::IPlayer::Refresh}) {
        EXPECT_FALSE((player.get()->*operation)());
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    }
    EXPECT_FALSE(player->Seek(1000));
    EXPECT_FALSE(player->IsEndOfMedia());
    EXPECT_EQ(player->GetPosition(), 0u);
    // A made-up address that is never dereferenced. It only has to differ from null, to show that
    // a refused call clears the caller's pointer instead of leaving it as it was.
    AVBased::IRawVideoFrame* frame = reinterpret_cast<AVBased::IRawVideoFrame*>(1);
    EXPECT_FALSE(player->GetCurrentFrame(&frame));
    EXPECT_EQ(frame, nullptr);
    EXPECT_FALSE(player->GetCurrentFrame(nullptr));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    // Closing a player that was never opened changes nothing.
    player->Close();
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
}

TEST(PlayerState, AdvancedInterfaceByItsNameOnly) {
    PlayerPtr player(CreatePlayer());
    void* advanced = player->GetInterface(AVBased::PLAYER_INTERFACE_ADVANCED);
    ASSERT_NE(advanced, nullptr);
    // GetInterface returns void*, and a cast from void* adjusts no address. The pointer must
    // therefore already be that of the IPlayerAdvanced part, which may lie elsewhere in the object
    // than the IPlayer part; dynamic_cast gives the address to compare with.
    EXPECT_EQ(static_cast<AVBased::IPlayerAdvanced*>(advanced),
              dynamic_cast<AVBased::IPlayerAdvanced*>(player.get()));
    // The class's own name is not the interface's name, and a null name is refused like any
    // unknown one.
    for (const char* other : {"IPlayerAdvanced", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(player->GetInterface(other), nullptr);
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);
    }
    auto* steps = static_cast<AVBased::IPlayerAdvanced*>(advanced);
    // The interface can be had before a source is open, but its operations are refused until then.
    EXPECT_FALSE(steps->NextFrame());
    EXPECT_FALSE(steps->PreviousFrame());
    int first = 7;
    int second = 7;
    EXPECT_FALSE(steps->GetTrimFeature(1, first, second));
}

TEST(PlayerState, OpenRefusesSoundFormatsItCannotGive) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player(CreatePlayer());
    player->SetAVSource(opened->source.get());
    EXPECT_EQ(player->GetAVSource(), opened->source.get());
    struct Case {
        int channels, rate, format;
    };
    // Each case has one bad value beside otherwise good ones (2 channels, 44100, format 3), so a
    // refusal can only come from that value: too few or too many channels, a rate too low or too
    // high, another format.
    for (const Case& c : {Case{0, 44100, 3}, Case{9, 44100, 3}, Case{2, 4000, 3},
                          Case{2, 400000, 3}, Case{2, 44100, 1}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " " + std::to_string(c.rate) + " " +
                     std::to_string(c.format));
        EXPECT_FALSE(player->Open(c.channels, c.rate, c.format, 0, 3));
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
        // The state tells whether a source is open, not whether one is set: the source set above
        // is still there.
        EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
    }
}

// Walks one player through its whole cycle. Pause keeps the position reached, Stop goes back to 0
// but stays open, and Close needs a new Open before Play works again.
TEST(PlayerState, OpenPlayPauseStopClose) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    // Open stands at the start, ready: Play is what the owner does next.
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_STOPPED);
    EXPECT_EQ(player->GetPosition(), 0u);
    EXPECT_FALSE(player->IsEndOfMedia());
    EXPECT_TRUE(player->Play());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PLAYING);
    // Play while already playing succeeds and changes nothing.
    EXPECT_TRUE(player->Play());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PLAYING);
    // It moves on.
    waitForPosition(player.get(), 0);
    EXPECT_TRUE(player->Pause());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PAUSED);
    EXPECT_GT(player->GetPosition(), 0u);
    EXPECT_TRUE(player->Stop());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_STOPPED);
    EXPECT_EQ(player->GetPosition(), 0u);
    // Stop keeps the source: playing again starts over.
    EXPECT_EQ(player->GetAVSource(), opened->source.get());
    EXPECT_TRUE(player->Play());
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PLAYING);
    // Closed straight from playing, without a Stop before it.
    player->Close();
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
    EXPECT_FALSE(player->Play());
    // Close keeps the source set: Open plays it again.
    EXPECT_TRUE(player->Open(2, 44100, 3, 0, 3)) << GetTarvoException()->GetMessage();
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_STOPPED);
}

TEST(PlayerState, ASourceWithNothingToPlayDoesNotOpen) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    // A source of neither pictures nor sound.
    EngineHandles::SourcePtr empty(opened->importer->CreateRawSource(0, -1, -1));
    // The source itself can be made, so the refusal below is Open's. A null here has to end the
    // test, because Open without a source fails with the same code and the checks would prove
    // nothing.
    ASSERT_NE(empty, nullptr) << GetTarvoException()->GetMessage();
    PlayerPtr player(CreatePlayer());
    player->SetAVSource(empty.get());
    EXPECT_FALSE(player->Open(2, 44100, 3, 0, 3));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_EMPTY_OBJECT);
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
}

TEST(PlayerState, OpenStartsASourceUsedBeforeAtItsStart) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    // Left past its end by an earlier use (a player that played it through).
    ASSERT_TRUE(opened->source->Seek(60000));
    PlayerPtr player = openPlayer(opened->source.get());
    // The position alone would not show that the source was moved back; the number of the first
    // picture read from it does.
    EXPECT_EQ(player->GetPosition(), 0u);
    Watcher watcher(player.get());
    auto* steps = static_cast<AVBased::IPlayerAdvanced*>(
        player->GetInterface(AVBased::PLAYER_INTERFACE_ADVANCED));
    // The first step after Open shows picture 0, not picture 1. The Watcher is already registered
    // by then, so the picture cannot be missed.
    ASSERT_TRUE(steps->NextFrame());
    EXPECT_EQ(watcher.nextPicture(0).number, 0);
}

TEST(PlayerState, AnotherSourceClosesTheOneOpen) {
    // Two sources of the same file: what counts as another source is the object, not its content.
    // Both are declared before the player, so it is destroyed ahead of them.
    auto first = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    auto second = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(first->source.get());
    ASSERT_TRUE(player->Play());
    player->SetAVSource(first->source.get());  // the same: nothing changes
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PLAYING);
    player->SetAVSource(second->source.get());
    // Setting another source closes the player even in the middle of playback, and the new one is
    // not opened by itself.
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_NO_SOURCE);
    // The first source may go now: nothing of the player reads it.
    first.reset();
    // Opening after the first source is destroyed shows that the player works from the second
    // alone.
    EXPECT_TRUE(player->Open(2, 44100, 3, 0, 3)) << GetTarvoException()->GetMessage();
    EXPECT_EQ(player->GetAVSource(), second->source.get());
}
