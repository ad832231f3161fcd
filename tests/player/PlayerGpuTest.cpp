// GPU decoding in the player as the AV manager's option asks for it: the
// pictures of a source come from the GPU device the probe found, and where
// that device does not open (no GPU exists on a test machine, so the
// capability is made up) they are decoded in software all the same, with
// the reason in the log.
#include <gtest/gtest.h>

#include <string>

#include "FakeGpu.h"
#include "LogCapture.h"
#include "PlayerKit.h"
#include "TestMedia.h"

using namespace PlayerKit;

TEST(PlayerGpu, DecodesInSoftwareWhenTheDeviceDoesNotOpen) {
    const struct {
        int supported;
        const char* enabled;
        const char* reason;  // "" nothing tried
    } cases[] = {
        {2, "1", "GPU decoding through VA-API is not available"},
        {4, "1", "GPU decoding through CUDA is not available"},
        // Not switched on, or nothing found: not tried.
        {6, "6", ""},
        {0, "1", ""},
    };
    const std::string counter = TestMedia::path(TestMedia::Fixture::Counter);
    ASSERT_FALSE(counter.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("supported ") + std::to_string(c.supported) + ", enabled " +
                     c.enabled);
        FakeGpu gpu(c.supported);
        LogCapture log;
        auto opened = openSource(counter, [&c](AVBased::IAVManager& manager) {
            EXPECT_TRUE(manager.SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED, c.enabled));
        });
        ASSERT_TRUE(opened->source);
        PlayerPtr player = openPlayer(opened->source.get());
        Watcher watcher(player.get());
        ASSERT_TRUE(player->Play());
        // The pictures come in order from the first on.
        EXPECT_TRUE(
            watcher.waitForPicture(0, [](const Watcher::Picture& p) { return p.number >= 5; }));
        const std::vector<Watcher::Picture> shown = watcher.pictures();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(0, shown.front().number);
        const std::string text = log.text();
        if (*c.reason != '\0') {
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
            EXPECT_NE(std::string::npos, text.find("decoding in software")) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("GPU decoding")) << text;
        }
    }
}
