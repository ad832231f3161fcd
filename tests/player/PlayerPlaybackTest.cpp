// Playback of a clip whose pictures show their own number: real time to
// the end, sound in the asked format and in step with the pictures,
// pausing, seeking to the picture of a time, and the callbacks' rules.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "PlayerKit.h"
#include "TestMedia.h"

using namespace PlayerKit;
using namespace std::chrono_literals;

namespace {

constexpr int kClipMs = 3000;
constexpr int kPictureMs = 40;  // 25 pictures a second
constexpr int kLastPicture = kClipMs / kPictureMs - 1;

double processCpuSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Waits (10 s at most) for a fifth of a second in which the callbacks get
// nothing and the process uses next to no processor time; false when that
// never comes.
bool settles(const Watcher& watcher) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const size_t pictures = watcher.pictures().size();
        const size_t sounds = watcher.sounds().size();
        const double cpu = processCpuSeconds();
        std::this_thread::sleep_for(200ms);
        if (watcher.pictures().size() == pictures && watcher.sounds().size() == sounds &&
            processCpuSeconds() - cpu < 0.01) {
            return true;
        }
    }
    return false;
}

// Zero crossings of the first channel, as a frequency.
double frequencyOf(const std::vector<int16_t>& samples, int rate) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings / 2.0 / (static_cast<double>(samples.size()) / rate);
}

// Plays the counter clip to its end and checks what a viewer gets.
// silent: no audio device takes the sound, so each block reaches the audio
// callback when it is due (a device takes blocks ahead, by its buffer).
void playToTheEnd(bool silent) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(waitForEnd(player.get(), 120s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // In real time: not faster than the clip lasts.
    EXPECT_GE(seconds, 0.95 * kClipMs / 1000.0);
    const auto pictures = watcher.pictures();
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.front().number, 0);
    EXPECT_EQ(pictures.back().number, kLastPicture);
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].number, pictures[i - 1].number) << "at " << i;
        EXPECT_EQ(pictures[i].timeMs, pictures[i].number * kPictureMs);
    }
    EXPECT_GE(player->GetPosition(), static_cast<uint32_t>(kLastPicture * kPictureMs));
    EXPECT_TRUE(player->IsEndOfMedia());

    // The clip's sound, never more of it (a block that comes too late is
    // left out), and in step with the pictures: when each picture was
    // shown, about as much sound had been handed over as the picture's
    // time (the median over the pictures within two pictures' time) when
    // the callback meets the sound as it is due.
    const auto sounds = watcher.sounds();
    ASSERT_FALSE(sounds.empty());
    double soundMs = 0.0;
    for (const auto& sound : sounds) {
        soundMs += sound.bytes / 4.0 / 44.1;
    }
    EXPECT_LE(soundMs, kClipMs + 60.0);
    EXPECT_GT(soundMs, kClipMs / 2.0);
    if (silent) {
        std::vector<double> lead;
        for (const auto& picture : pictures) {
            lead.push_back(picture.soundBeforeMs - picture.timeMs);
        }
        EXPECT_LT(std::fabs(median(lead)), 2.0 * kPictureMs);
    }

    // Never on the caller's thread.
    EXPECT_EQ(watcher.threads().count(std::this_thread::get_id()), 0u);

    // Play at the end starts over.
    const size_t shown = watcher.pictures().size();
    ASSERT_TRUE(player->Play());
    EXPECT_EQ(watcher.nextPicture(shown).number, 0);
}

}  // namespace

TEST(PlayerPlayback, PlaysToTheEndInRealTimeWithoutAudioDevice) {
    // No Qt application: the player's own clock keeps time.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    playToTheEnd(true);
}

TEST(PlayerPlayback, PlaysToTheEndInAQtApplication) {
    // With an application the sound goes to the audio device when there is
    // one; without (a build machine) playback is the same all the same.
    int argc = 1;
    char name[] = "player_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    playToTheEnd(false);
}

TEST(PlayerPlayback, SoundComesInTheAskedFormat) {
    struct Case {
        int channels;
        int rate;
    };
    for (const Case& c : {Case{1, 22050}, Case{2, 48000}, Case{6, 44100}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
        PlayerPtr player = openPlayer(opened->source.get(), c.channels, c.rate);
        Watcher watcher(player.get());
        ASSERT_TRUE(player->Play());
        // Half a second of sound (the clock starts once the reader is
        // ahead; a loaded machine may take a while).
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (watcher.samples().size() < static_cast<size_t>(c.rate / 2) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        player->Pause();
        const auto sounds = watcher.sounds();
        ASSERT_FALSE(sounds.empty());
        for (const auto& sound : sounds) {
            EXPECT_EQ(sound.rate, c.rate);
            EXPECT_EQ(sound.channels, c.channels);
            EXPECT_EQ(sound.bytes % (2 * c.channels), 0);
        }
        // The clip's 440 Hz tone, at the asked rate.
        const auto samples = watcher.samples();
        ASSERT_GT(samples.size(), static_cast<size_t>(c.rate / 4));
        const std::vector<int16_t> steady(samples.begin() + samples.size() / 4, samples.end());
        EXPECT_NEAR(frequencyOf(steady, c.rate), 440.0, 10.0);
    }
}

TEST(PlayerPlayback, PauseFreezesThePositionAndUsesNoProcessor) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Play());
    waitForPosition(player.get(), 400);
    ASSERT_TRUE(player->Pause());
    const uint32_t paused = player->GetPosition();
    EXPECT_GT(paused, 400u);
    // What was under way settles (a picture on its way, the readers
    // filling their queues), then nothing moves.
    ASSERT_TRUE(settles(watcher));
    const size_t shown = watcher.pictures().size();
    const size_t heard = watcher.sounds().size();
    const double cpu = processCpuSeconds();
    std::this_thread::sleep_for(600ms);
    EXPECT_LT(processCpuSeconds() - cpu, 0.05);
    EXPECT_EQ(player->GetPosition(), paused);
    EXPECT_EQ(watcher.pictures().size(), shown);
    EXPECT_EQ(watcher.sounds().size(), heard);
    EXPECT_EQ(watcher.pictures().back().timeMs, static_cast<int>(paused));

    // Play goes on from there: a busy machine may leave out a late picture
    // or two, but the paused time (well over 800 ms) is not skipped.
    ASSERT_TRUE(player->Play());
    const Watcher::Picture next = watcher.nextPicture(shown);
    EXPECT_GT(next.timeMs, static_cast<int>(paused));
    EXPECT_LE(next.timeMs, static_cast<int>(paused) + 10 * kPictureMs);
}

TEST(PlayerPlayback, SeekShowsThePictureOfThatTime) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    // Keyframes lie 37 pictures apart: most targets need decoding on from
    // the keyframe before them.
    for (uint32_t target : {2000u, 1000u, 40u, 0u, 2960u, 1480u}) {
        SCOPED_TRACE(target);
        const size_t before = watcher.pictures().size();
        ASSERT_TRUE(player->Seek(target)) << GetTarvoException()->GetMessage();
        EXPECT_EQ(player->GetPosition(), target);
        const Watcher::Picture shown = watcher.nextPicture(before);
        EXPECT_EQ(shown.number, static_cast<int>(target / kPictureMs));
        EXPECT_EQ(shown.timeMs, static_cast<int>(target));
        EXPECT_EQ(player->GetPosition(), target);
        EXPECT_EQ(player->GetState(), AVBased::PLAYER_STOPPED);
    }
}

TEST(PlayerPlayback, SeekWhilePlayingGoesOnFromThePictureOfThatTime) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(
        watcher.waitForPicture(0, [](const Watcher::Picture& p) { return p.number >= 5; }));
    const size_t before = watcher.pictures().size();
    ASSERT_TRUE(player->Seek(2000));
    EXPECT_EQ(player->GetState(), AVBased::PLAYER_PLAYING);
    // And plays on from there, picture after picture.
    ASSERT_TRUE(
        watcher.waitForPicture(before, [](const Watcher::Picture& p) { return p.number >= 55; }));
    const auto pictures = watcher.pictures();
    // A picture already on its way to the callback when the seek came (the
    // next one of the playback before it) may still arrive; then the
    // picture of the time sought.
    size_t first = before;
    if (pictures[first].number != 50) {
        EXPECT_GT(pictures[first].number, pictures[before - 1].number);
        EXPECT_LT(pictures[first].number, 50);
        ++first;
    }
    EXPECT_EQ(pictures[first].number, 50);
    for (size_t i = first + 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].number, pictures[i - 1].number);
    }
}

TEST(PlayerPlayback, RefreshShowsTheCurrentPictureAgain) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    Watcher watcher(player.get());
    EXPECT_FALSE(player->Refresh());  // nothing shown yet
    ASSERT_TRUE(player->Seek(1200));
    watcher.nextPicture(0);
    ASSERT_TRUE(player->Refresh());
    EXPECT_EQ(watcher.nextPicture(1).number, 30);
    EXPECT_EQ(watcher.pictures().size(), 2u);
}

TEST(PlayerPlayback, ARemovedCallbackIsNeitherRunningNorCalledAgain) {
    auto opened = openSource(TestMedia::path(TestMedia::Fixture::Counter));
    PlayerPtr player = openPlayer(opened->source.get());
    auto watcher = std::make_unique<Watcher>(player.get());
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(
        watcher->waitForPicture(0, [](const Watcher::Picture& p) { return p.number >= 5; }));
    // The watcher's destructor removes both callbacks; once it returns the
    // watcher's memory is gone, which a late call would touch.
    watcher.reset();
    // Without callbacks playback goes on all the same, past pictures whose
    // calls would touch the gone watcher.
    EXPECT_TRUE(waitForPosition(player.get(), 400));
    EXPECT_TRUE(player->Pause());
}
