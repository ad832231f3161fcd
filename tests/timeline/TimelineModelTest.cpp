// Bounds of the model's settings and what cannot be rendered yet.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineError.h"
#include "TarvoErrors.h"
#include "Timeline.h"
#include "TimelineSamples.h"

using namespace enginetimeline;

namespace {

// Returns an empty string when body succeeds. Searching that for an expected text finds nothing,
// so a check that wrongly passes shows as a failure.
std::string failureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const enginecommon::EngineError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(TimelineModel, SettingsOutOfBoundsAreNamed) {
    // Equal trims already count as out of bounds: that case sets the end to the start, 1500. The
    // first window case ends at 100, before the sample's start of 250. NaN has a case of its own
    // because every ordering comparison with it is false.
    const std::vector<std::pair<void (*)(Timeline&), const char*>> cases = {
        {[](Timeline& t) { t.streamMode = 3; }, "Stream mode"},
        {[](Timeline& t) { t.frameRate = -1; }, "Frame rate"},
        {[](Timeline& t) { t.frameRate = std::nan(""); }, "Frame rate"},
        {[](Timeline& t) { t.items[1].url.clear(); }, "Item 1: An item needs a source"},
        {[](Timeline& t) { t.items[0].trimStartMs = -1; }, "Item 0: Trim start"},
        {[](Timeline& t) { t.items[0].trimEndMs = t.items[0].trimStartMs; }, "Trim end"},
        {[](Timeline& t) { t.items[0].crop.right = -2; }, "Crop"},
        {[](Timeline& t) { t.items[0].fadeInMs = -1; }, "Fade"},
        {[](Timeline& t) { t.items[0].volume = 4.5; }, "Volume"},
        {[](Timeline& t) { t.items[0].effects[0].parameters[0].second = "x"; }, "brightness"},
        {[](Timeline& t) { t.items[0].overlays[1].html.clear(); }, "HTML"},
        {[](Timeline& t) { t.items[0].overlays[0].url.clear(); }, "overlay"},
        {[](Timeline& t) { t.items[0].overlays[0].placement.transparency = 101; }, "transparency"},
        {[](Timeline& t) { t.items[0].overlays[1].placement.endTimeMs = 100; }, "time window"},
        {[](Timeline& t) { t.items[0].overlays[1].placement.startTimeMs = -5; }, "time window"},
    };
    // The unchanged sample has to pass first, so each failure below comes from its one change.
    EXPECT_EQ(failureOf([] { checkTimeline(TimelineSamples::everySetting()); }), "");
    for (const auto& [change, expected] : cases) {
        Timeline timeline = TimelineSamples::everySetting();
        change(timeline);
        const std::string message = failureOf([&] { checkTimeline(timeline); });
        EXPECT_NE(message.find(expected), std::string::npos) << expected << " / " << message;
    }
}

TEST(TimelineModel, ThreeDimensionalEffectsAndOverlaysAreRenderable) {
    Timeline timeline = TimelineSamples::everySetting();
    // The sample's first item has a 2D-to-3D effect before its overlays.
    EXPECT_EQ(timeline.items[0].effects.back().name, "2D_3D_TransForm");
    ASSERT_FALSE(timeline.items[0].overlays.empty());
    // An empty reason means the timeline can be rendered.
    EXPECT_EQ(notRenderableReason(timeline), "");
}

TEST(TimelineModel, ItemLengthFollowsTrims) {
    Item item;
    item.trimStartMs = 2000;
    item.trimEndMs = 5000;
    EXPECT_EQ(item.lengthMs(60000), 3000);
    item.trimEndMs = -1;
    // An end of -1 means the end of the source: 60000 - 2000 = 58000.
    EXPECT_EQ(item.lengthMs(60000), 58000);
    // The start lies past the end of this source, 1000 - 2000 = -1000, and the length is held at 0
    // rather than going negative.
    EXPECT_EQ(item.lengthMs(1000), 0);
}
