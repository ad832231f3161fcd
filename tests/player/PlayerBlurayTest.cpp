// A Blu-ray title played as the preview plays it: title 1 of the test disc
// (two clips) written as its timeline with the French sound, opened through
// the AV manager as the main window opens it, and played by the player to
// its end across the clip boundary, in real time.
#include <gtest/gtest.h>

#include "AVBased/timeline.h"
#include "BlurayFixtures.h"
#include "PlayerKit.h"
#include "TestSupport.h"

using namespace PlayerKit;
using namespace std::chrono_literals;
namespace fx = BlurayFixtures;

namespace {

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
    ASSERT_TRUE(waitForEnd(player.get(), 30s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 0.95 * fx::kTitle1Length);
    const auto pictures = watcher.pictures();
    // 25 pictures a second, in order, with no gap where the clips meet.
    EXPECT_GE(pictures.size(), 160u);
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].timeMs, pictures[i - 1].timeMs) << "at " << i;
        EXPECT_LE(pictures[i].timeMs - pictures[i - 1].timeMs, 120) << "at " << i;
    }
    EXPECT_LE(pictures.front().timeMs, 40);
    EXPECT_GE(pictures.back().timeMs, 6900);
    EXPECT_NEAR(frequencyOf(watcher.samples(), 48000), fx::kToneFrench, 60);
}

}  // namespace
