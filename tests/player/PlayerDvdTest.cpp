// A DVD title played as the preview plays it: the "DVDImporter"'s source of
// title 2 of the test disc with its French track, through the player to the
// end of the title, in real time, and a seek into it.
#include <gtest/gtest.h>

#include <cmath>

#include "DiscFixtures.h"
#include "PlayerKit.h"

using namespace PlayerKit;
using namespace std::chrono_literals;

namespace {

// Sign changes of the first channel, as a frequency.
double frequencyOf(const std::vector<int16_t>& samples, int rate) {
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        changes += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    return changes / 2.0 / (static_cast<double>(samples.size()) / rate);
}

struct DiscSource {
    EngineHandles::ManagerPtr manager{EngineHandles::makeManager()};
    EngineHandles::ImporterPtr importer;
    EngineHandles::SourcePtr source;
};

// The source of title 2 (3 s) with the 1000 Hz French track.
std::unique_ptr<DiscSource> titleSource() {
    auto disc = std::make_unique<DiscSource>();
    disc->importer.reset(disc->manager->CreateImporter(AVBased::IMPORTER_DVD));
    const std::string folder = DiscFixtures::dvdFolder();
    if (!disc->importer || folder.empty() || !disc->importer->OpenSource(folder.c_str())) {
        ADD_FAILURE() << "the test disc cannot be loaded: " << GetTarvoException()->GetMessage();
        return disc;
    }
    disc->source.reset(disc->importer->CreateRawSource(2, AVBased::DVD_VIDEO_STREAM_ID, 0x81));
    EXPECT_NE(disc->source, nullptr) << GetTarvoException()->GetMessage();
    return disc;
}

TEST(PlayerDvd, TitlePlaysToItsEndWithItsTrack) {
    auto disc = titleSource();
    ASSERT_NE(disc->source, nullptr);
    PlayerPtr player = openPlayer(disc->source.get(), 2, 48000);
    Watcher watcher(player.get());
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(waitForEnd(player.get(), 120s));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 0.95 * DiscFixtures::kTitle2Length);
    // Pictures of the title's 29.97 a second, each once, in order, from its
    // first to its last (a picture that comes late is left out, never the
    // first nor the last one).
    const auto pictures = watcher.pictures();
    ASSERT_FALSE(pictures.empty());
    // The first picture of the title (its time stamp within one picture of
    // the start), then each a whole number of pictures after it.
    EXPECT_LT(pictures.front().timeMs, 1001 / 30);
    for (size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_GT(pictures[i].timeMs, pictures[i - 1].timeMs) << "at " << i;
        const double picture = (pictures[i].timeMs - pictures.front().timeMs) * 30.0 / 1001.0;
        EXPECT_NEAR(picture, std::round(picture), 0.1) << "at " << i;
    }
    EXPECT_GE(pictures.back().timeMs, 2900);
    EXPECT_NEAR(frequencyOf(watcher.samples(), 48000), DiscFixtures::kToneFrench, 50);
}

TEST(PlayerDvd, SeekShowsThePictureOfTheTime) {
    auto disc = titleSource();
    ASSERT_NE(disc->source, nullptr);
    PlayerPtr player = openPlayer(disc->source.get());
    Watcher watcher(player.get());
    ASSERT_TRUE(player->Seek(1500));
    const auto shown = watcher.waitForPicture(0, [](const Watcher::Picture&) { return true; });
    ASSERT_TRUE(shown);
    const auto pictures = watcher.pictures();
    EXPECT_NEAR(pictures.back().timeMs, 1500, 40);
}

}  // namespace
