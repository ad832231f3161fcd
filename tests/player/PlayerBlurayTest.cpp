// A Blu-ray title played as the preview plays it: title 1 of the test disc
// (two clips) written as its timeline with the French sound, opened through
// the AV manager as the main window opens it, and played by the player to
// its end across the clip boundary, in real time; then stepped across that
// boundary picture by picture.
#include <gtest/gtest.h>

#include "AVBased/timeline.h"
#include "BlurayFixtures.h"
#include "PlayerKit.h"
#include "TestSupport.h"

using namespace PlayerKit;
using namespace std::chrono_literals;
namespace fx = BlurayFixtures;

namespace {

constexpr int kPictureMs = 40;  // 25 pictures a second

// Sign changes of the first channel, as a frequency.
double frequencyOf(const std::vector<int16_t>& samples, int rate) {
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        changes += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    return changes / 2.0 / (static_cast<double>(samples.size()) / rate);
}

// Title 1's timeline: one item per clip, each naming the French sound.
std::string titleTimeline(AVBased::IAVManager* manager, const std::string& disc,
                          const std::string& path) {
    EngineHandles::ImporterPtr edit(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        edit->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    timeline->Initialize();
    const struct {
        const char* id;
        int endMs;
    } clips[] = {{"00001", 4000}, {"00002", 3000}};
    for (const auto& c : clips) {
        const std::string url = disc + "/BDMV/STREAM/" + c.id +
                                ".m2ts?movieid=0&vstreamid=" + std::to_string(fx::kVideoPid) +
                                "&astreamid=" + std::to_string(fx::kFrenchPid);
        AVBased::SEItemInfo info;
        info.url = url.c_str();
        info.trimEnd = c.endMs;
        EXPECT_GE(timeline->InsertItem2(-1, &info), 0) << GetTarvoException()->GetMessage();
    }
    EXPECT_TRUE(timeline->SaveToFile(path.c_str())) << GetTarvoException()->GetMessage();
    return path;
}

TEST(PlayerBluray, TitlePlaysAcrossItsClipsToItsEndWithItsTrack) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP() << "ffmpeg or genisoimage missing";
    }
    const std::string disc = fx::discFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir dir;
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    EngineHandles::ImporterPtr title(manager->CreateImporterByFile(
        titleTimeline(manager.get(), disc, dir.file("title.seix")).c_str()));
    ASSERT_NE(title, nullptr) << GetTarvoException()->GetMessage();
    EngineHandles::SourcePtr source(title->CreateRawSource(0, 0, 0));
    ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
    PlayerPtr player = openPlayer(source.get(), 2, 48000);
    Watcher watcher(player.get());
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(waitForEnd(player.get(), 120s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 0.95 * fx::kTitle1Length);
    // Pictures of the title's 25 a second, in order, from its first to its
    // last (a picture that comes late is left out, never the first nor the
    // last one). The clips' pictures lie a few milliseconds after their
    // sound's start: every picture is that far from a whole 40 ms.
    const auto pictures = watcher.pictures();
    ASSERT_FALSE(pictures.empty());
    const int first = pictures.front().timeMs;
    EXPECT_LT(first, kPictureMs);
    EXPECT_EQ(pictures.back().timeMs, first + int(fx::kTitle1Length * 1000) - kPictureMs);
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].timeMs, pictures[i - 1].timeMs) << "at " << i;
        EXPECT_EQ((pictures[i].timeMs - first) % kPictureMs, 0) << "at " << i;
    }
    EXPECT_NEAR(frequencyOf(watcher.samples(), 48000), fx::kToneFrench, 60);

    // Where the clips meet, picture after picture with no gap: stepped
    // from before the second clip's start into it.
    auto* steps = static_cast<AVBased::IPlayerAdvanced*>(
        player->GetInterface(AVBased::PLAYER_INTERFACE_ADVANCED));
    ASSERT_NE(steps, nullptr);
    const int secondClip = first + int(fx::kClip1Length * 1000);
    const size_t shown = watcher.pictures().size();
    ASSERT_TRUE(player->Seek(secondClip - 3 * kPictureMs + kPictureMs / 2));
    int previous = watcher.nextPicture(shown).timeMs;
    EXPECT_LT(previous, secondClip - kPictureMs);
    for (int step = 0; step < 6; ++step) {
        const size_t before = watcher.pictures().size();
        ASSERT_TRUE(steps->NextFrame()) << GetTarvoException()->GetMessage();
        const int next = watcher.nextPicture(before).timeMs;
        EXPECT_EQ(next, previous + kPictureMs);
        previous = next;
    }
    EXPECT_GT(previous, secondClip + kPictureMs);
}

}  // namespace
