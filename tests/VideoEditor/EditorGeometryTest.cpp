// The editor's arithmetic apart from its widgets: the smallest crop, crops
// settled to a locked ratio, crop margins of fractional rectangles, the
// output area and picture of the output preview (Fit and Stretch), the
// previews' height, trim points and the trimmed length, and the flip/rotate
// states the four buttons step through.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "CropGeometry.h"
#include "FlipRotateState.h"
#include "PreviewGeometry.h"
#include "TrimTimes.h"

namespace {

// One picture size and the smallest crop expected for it. The expected sides are whole numbers,
// which a float holds exactly, so the test can compare them with plain equality.
struct MinimumCase {
    int width, height;
    float minWidth, minHeight;
};

// Each side's minimum comes from the other side of the picture: the width from sqrt(32 * height),
// the height from sqrt(32 * width). The root is cut to a whole number, an odd result goes up to
// the next even one, and the picture's own side is the upper limit. For 20x20 the root is 25.3,
// giving 26, which is capped at 20.
TEST(EditorCropMinimum, FromTheOtherSideAndCappedAtThePicture) {
    const MinimumCase cases[] = {
        {1920, 1080, 186, 248},  // sqrt(32*1080)=185.9 -> 185 -> odd -> 186
        {1280, 720, 152, 202},   // 151.7 -> 151 -> 152; 202.3 -> 202
        {640, 480, 124, 144},    // 123.9 -> 123 -> 124; 143.1 -> 143 -> 144
        {100, 50, 40, 50},       // 40 fits; 56 is taller than the picture: capped at 50
        {20, 20, 20, 20},        // a tiny picture: its whole self
        {0, 0, 0, 0},
    };
    for (const MinimumCase& c : cases) {
        const CropGeometry::Size size = CropGeometry::MinimumCropSize(c.width, c.height);
        EXPECT_EQ(size.width, c.minWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.minHeight) << c.width << "x" << c.height;
    }
}

// A crop before and after settling, in the picture's pixels. The boxes are listed as left, top,
// right, bottom, and ratio is an index for RatioOfIndex that matters only while lock is set.
struct SettleCase {
    const char* name;
    double W, H;
    CropGeometry::Box crop;
    bool lock;
    int ratio;
    CropGeometry::Box expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure; without it the raw bytes of the struct would be printed.
void PrintTo(const SettleCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorCropSettle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(EditorCropSettle, Edges) {
    const SettleCase& c = GetParam();
    // The minimum is worked out from the same picture size as the crop, so the small cases below
    // depend on the rule tested in EditorCropMinimum.
    const CropGeometry::Size minimum = CropGeometry::MinimumCropSize(int(c.W), int(c.H));
    const CropGeometry::Box box =
        CropGeometry::SettleCrop(c.crop, c.W, c.H, minimum, c.lock, c.ratio);
    EXPECT_DOUBLE_EQ(box.left, c.expected.left);
    EXPECT_DOUBLE_EQ(box.top, c.expected.top);
    EXPECT_DOUBLE_EQ(box.right, c.expected.right);
    EXPECT_DOUBLE_EQ(box.bottom, c.expected.bottom);
}

// Worked numbers: index 2 is 16:9, so a width of 1000 gives 1000 * 9 / 16 = 562.5. Index 4 is 4:3,
// so a height of 900 gives a width of 1200 and a right edge of 100 + 1200 = 1300. In tooSmall the
// edges become 100 + 124 and 100 + 144, and in leftTooFar the left edge moves back to 640 - 124 =
// 516.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorCropSettle,
    ::testing::Values(
        // 1280x1024 is narrower than 16:9: the width stays, the height follows.
        SettleCase{"lock16to9", 1280, 1024, {0, 0, 1000, 1000}, true, 2, {0, 0, 1000, 562.5}},
        // 1920x1080 is wider than 4:3: the height stays.
        SettleCase{"lock4to3", 1920, 1080, {100, 0, 1900, 900}, true, 4, {100, 0, 1300, 900}},
        SettleCase{"unlocked", 1280, 1024, {10, 20, 1000, 1000}, false, 2, {10, 20, 1000, 1000}},
        // Float noise of the view mapping is absorbed before cutting.
        SettleCase{"nudge", 640, 480, {9.995, 19.999, 600.5, 400.2}, false, 0, {10, 20, 600, 400}},
        // Off the picture: pulled back inside.
        SettleCase{"outside", 640, 480, {-5, -5, 700, 500}, false, 0, {0, 0, 640, 480}},
        // Smaller than the minimum (124 x 144 for 640x480): grown to it.
        SettleCase{"tooSmall", 640, 480, {100, 100, 110, 110}, false, 0, {100, 100, 224, 244}},
        // The minimum also keeps the left edge from the right border.
        SettleCase{"leftTooFar", 640, 480, {600, 0, 640, 480}, false, 0, {516, 0, 640, 480}}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

// Margins are the whole pixels to cut from each side. The distance to the far edge is taken first
// and cut afterwards: 640 - 630.9 = 9.1 gives 9, whereas cutting the edge to 630 first would give
// 10. Slivers under a pixel, such as 0.99, cut nothing.
TEST(EditorCropMargins, FractionalRectanglesAreCutTowardZero) {
    struct Case {
        CropGeometry::Box crop;
        int fw, fh;
        CropGeometry::Margins expected;
    } const cases[] = {
        {{10.7, 20.2, 630.9, 460.5}, 640, 480, {10, 20, 9, 19}},
        {{0, 0, 640, 480}, 640, 480, {0, 0, 0, 0}},
        {{0.99, 0.5, 639.01, 479.9}, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CropGeometry::Margins m = CropGeometry::CropMargins(c.crop, c.fw, c.fh);
        EXPECT_EQ(m.left, c.expected.left);
        EXPECT_EQ(m.top, c.expected.top);
        EXPECT_EQ(m.right, c.expected.right);
        EXPECT_EQ(m.bottom, c.expected.bottom);
    }
    // A crop from a bigger source never cuts the whole frame away.
    const CropGeometry::Margins safe = CropGeometry::SafeMargins(
        CropGeometry::CropMargins({400, 300, 1900, 1000}, 320, 240), 320, 240);
    // The raw numbers make no sense for a 320x240 frame: the left margin of 400 is wider than the
    // frame, and the right one is 320 - 1900 = -1580. SafeMargins must leave at least one pixel in
    // each direction and no negative margin on the right or bottom; the exact values are left
    // open.
    EXPECT_GE(320 - safe.left - safe.right, 1);
    EXPECT_GE(240 - safe.top - safe.bottom, 1);
    EXPECT_GE(safe.right, 0);
    EXPECT_GE(safe.bottom, 0);
}

TEST(EditorCropMapping, WidgetAndSourceRoundTrip) {
    // The view shows the picture at 400 / 1920, about 0.208, and starts at (20, 10). The crop's
    // left edge of 192 becomes 40 and lands at 60; its top of 108 becomes 22.5 and lands at 32.5.
    const AVBased::RectF display{20, 10, 420, 235};  // 400 x 225 for 1920 x 1080
    const CropGeometry::Box crop{192, 108, 1728, 972};
    const AVBased::RectF widget = CropGeometry::ToWidget(crop, display, 1920, 1080);
    EXPECT_FLOAT_EQ(widget.left, 60);
    EXPECT_FLOAT_EQ(widget.top, 32.5f);
    EXPECT_FLOAT_EQ(widget.right, 380);
    const CropGeometry::Box back = CropGeometry::ToSource(widget, display, 1920, 1080);
    // The widget rectangle is stored in floats, so the way back is compared with a small tolerance
    // and not for exact equality.
    EXPECT_NEAR(back.left, 192, 1e-3);
    EXPECT_NEAR(back.bottom, 972, 1e-3);
    // A view of no size maps to the whole picture instead of dividing by 0.
    const CropGeometry::Box whole = CropGeometry::ToSource(widget, {0, 0, 0, 0}, 1920, 1080);
    EXPECT_EQ(whole.right, 1920);
    EXPECT_EQ(whole.bottom, 1080);
    // Zero divided by zero would give NaN, which spreads silently through later arithmetic, so it
    // is checked for by name.
    EXPECT_FALSE(std::isnan(whole.left));
}

TEST(EditorCropRatios, TheRatioBoxEntries) {
    // Index 0 is the picture's own shape, here 1280 / 720; the remaining entries are fixed ratios.
    // The table is indexed up to kRatioCount, so a new ratio needs a new entry here as well.
    const double expected[] = {1280.0 / 720.0, 1.6, 16.0 / 9.0, 1.25, 4.0 / 3.0, 1.5, 2.0};
    for (int i = 0; i < CropGeometry::kRatioCount; ++i) {
        EXPECT_DOUBLE_EQ(CropGeometry::RatioOfIndex(i, 1280, 720), expected[i]) << i;
    }
}

// Inputs and results of one layout. The aspect is height divided by width, so 16:9 is 0.5625 and
// 1.5 is a tall output. Area and picture are given as x, y, width, height, while fill and target
// are left, top, right, bottom.
struct LayoutCase {
    const char* name;
    double pw, ph, aspect;
    bool stretch;
    double cw, ch;
    PreviewGeometry::Area area, picture;
    AVBased::RectF fill, target;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorOutputLayout : public ::testing::TestWithParam<LayoutCase> {};

// Area and picture are the exact fractional results; fill and target are their edges on whole
// pixels. Both forms are checked because they round differently.
TEST_P(EditorOutputLayout, AreaAndPicture) {
    const LayoutCase& c = GetParam();
    const PreviewGeometry::OutputLayout l =
        PreviewGeometry::LayoutOutput(c.pw, c.ph, c.aspect, c.stretch, c.cw, c.ch);
    EXPECT_DOUBLE_EQ(l.area.x, c.area.x);
    EXPECT_DOUBLE_EQ(l.area.y, c.area.y);
    EXPECT_DOUBLE_EQ(l.area.width, c.area.width);
    EXPECT_DOUBLE_EQ(l.area.height, c.area.height);
    EXPECT_DOUBLE_EQ(l.picture.x, c.picture.x);
    EXPECT_DOUBLE_EQ(l.picture.y, c.picture.y);
    EXPECT_DOUBLE_EQ(l.picture.width, c.picture.width);
    EXPECT_DOUBLE_EQ(l.picture.height, c.picture.height);
    EXPECT_FLOAT_EQ(l.fill.left, c.fill.left);
    EXPECT_FLOAT_EQ(l.fill.top, c.fill.top);
    EXPECT_FLOAT_EQ(l.fill.right, c.fill.right);
    EXPECT_FLOAT_EQ(l.fill.bottom, c.fill.bottom);
    EXPECT_FLOAT_EQ(l.target.left, c.target.left);
    EXPECT_FLOAT_EQ(l.target.top, c.target.top);
    EXPECT_FLOAT_EQ(l.target.right, c.target.right);
    EXPECT_FLOAT_EQ(l.target.bottom, c.target.bottom);
}

// For a width of 400 the area is 400 * 0.5625 = 225 high and starts at (300 - 225) / 2 = 37.5. Its
// fill runs from 37 to 263, outward, while the picture's target is cut to 37 and 262. A square
// crop in Fit becomes 225x225 at x = (400 - 225) / 2 = 87.5. The tall output would need a height
// of 600, so the height of 300 decides and the width is 300 / 1.5 = 200.
INSTANTIATE_TEST_SUITE_P(Cases, EditorOutputLayout,
                         ::testing::Values(
                             // 16:9 output in 400x300 previews; a 400x400 crop.
                             LayoutCase{"stretch",
                                        400,
                                        300,
                                        0.5625,
                                        true,
                                        400,
                                        400,
                                        {0, 37.5, 400, 225},
                                        {0, 37.5, 400, 225},
                                        {0, 37, 400, 263},
                                        {0, 37, 400, 262}},
                             LayoutCase{"fitSquare",
                                        400,
                                        300,
                                        0.5625,
                                        false,
                                        400,
                                        400,
                                        {0, 37.5, 400, 225},
                                        {87.5, 37.5, 225, 225},
                                        {0, 37, 400, 263},
                                        {87, 37, 312, 262}},
                             // A wide crop in Fit keeps its shape: letterboxed inside the area.
                             LayoutCase{"fitWide",
                                        400,
                                        300,
                                        0.5625,
                                        false,
                                        800,
                                        200,
                                        {0, 37.5, 400, 225},
                                        {0, 100, 400, 100},
                                        {0, 37, 400, 263},
                                        {0, 100, 400, 200}},
                             // A tall output in wide previews: the height fills.
                             LayoutCase{"tallOutput",
                                        400,
                                        300,
                                        1.5,
                                        true,
                                        100,
                                        100,
                                        {100, 0, 200, 300},
                                        {100, 0, 200, 300},
                                        {100, 0, 300, 300},
                                        {100, 0, 300, 300}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the list and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// An aspect of 0 must give an area without height, not a division by zero, and the fill rectangle
// must be empty along with it.
TEST(EditorOutputLayout, NoVideoOutLeavesAnEmptyArea) {
    const PreviewGeometry::OutputLayout l =
        PreviewGeometry::LayoutOutput(400, 300, 0, false, 640, 480);
    EXPECT_EQ(l.area.height, 0);
    EXPECT_EQ(l.fill.bottom - l.fill.top, 0);
}

// The height follows the source's shape plus one pixel: 640 * 1080 / 1920 = 360 gives 361. An
// upright 480x640 source would need 853 and gets 480 instead, the same height as a source without
// a size. With fixedKind set the shape is ignored: the 16:9 source gives 384, not 361.
TEST(EditorPreviewHeight, FromTheSourcesShape) {
    struct Case {
        int width;
        bool fixedKind;
        double sw, sh;
        int expected;
    } const cases[] = {
        {640, false, 1920, 1080, 361}, {640, false, 640, 480, 481}, {640, false, 480, 640, 480},
        {640, true, 1920, 1080, 384},  {640, false, 0, 0, 480},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewGeometry::PreviewHeight(c.width, c.fixedKind, c.sw, c.sh), c.expected)
            << c.sw << "x" << c.sh;
    }
}

// Start and end are milliseconds in the source; offset and duration are seconds. The marker
// kToTheEnd stands for offset + duration, so the first case runs from 12 s to 110 s, which is 98 s
// or 00:01:38. Part seconds are cut and not rounded: 2.5 s shows as 2.
TEST(EditorTrimTimes, TrimmedLength) {
    struct Case {
        int64_t start, end;
        double offset, duration;
        const char* text;
    } const cases[] = {
        {12000, TrimTimes::kToTheEnd, 10, 100, "00:01:38"},
        {5000, 3605000, 0, 4000, "01:00:00"},
        {0, TrimTimes::kToTheEnd, 0, 2.5, "00:00:02"},
        {3000, 1000, 0, 10, "00:00:00"},  // an end before the start: nothing, not a huge length
        {0, TrimTimes::kToTheEnd, 0, 0.98, "00:00:00"},  // under a second: cut to nothing
        {5000, 5400, 0, 10, "00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimTimes::TrimmedLengthText(c.start, c.end, c.offset, c.duration).toStdString(),
                  c.text);
    }
}

TEST(EditorTrimTimes, RatiosAndClockTexts) {
    // A task starting 10 s into its source, 100 s long.
    EXPECT_DOUBLE_EQ(TrimTimes::RatioOfSourceMs(60000, 10, 100), 0.5);
    // The ratio runs over the task and not over the source: (60 - 10) / 100 = 0.5, and back again
    // 10 + 0.5 * 100 = 60 s.
    EXPECT_EQ(TrimTimes::SourceMsOfRatio(0.5, 10, 100), 60000);
    // The far right end gives the marker and not 110000, so an untouched end keeps meaning "to the
    // end". Any shorter ratio gives a real time: 10 + 0.25 * 100 = 35 s.
    EXPECT_EQ(TrimTimes::EndMsOfRatio(1.0, 10, 100), TrimTimes::kToTheEnd);
    EXPECT_EQ(TrimTimes::EndMsOfRatio(0.25, 10, 100), 35000);
    // A task without length has no position to speak of, so the ratio is 0 and nothing is divided
    // by zero.
    EXPECT_DOUBLE_EQ(TrimTimes::RatioOfSourceMs(5, 0, 0), 0.0);

    // 3723004 ms is 3600000 + 120000 + 3000 + 4, that is 1 h, 2 min, 3 s and 4 ms. The last field
    // has three digits, so 4 is written as 004.
    EXPECT_EQ(TrimTimes::ClockText(3723004).toStdString(), "01:02:03:004");
    int64_t ms = 0;
    EXPECT_TRUE(TrimTimes::ParseClockText("01:02:03:004", ms));
    EXPECT_EQ(ms, 3723004);
    // Parsing refuses a text with too few fields, and also one whose minutes go past 59 even
    // though the form is right.
    EXPECT_FALSE(TrimTimes::ParseClockText("1:2", ms));
    EXPECT_FALSE(TrimTimes::ParseClockText("00:61:00:000", ms));
}

TEST(EditorFlipRotate, ButtonsStepThroughTheEightStates) {
    using FlipRotate::Button;
    // Rows are buttons in the order of the enum's values, columns the current state. The first two
    // rows undo themselves: 0 goes to 1 and 1 back to 0. The last two undo each other: 0 goes to 2
    // in the third row, and 2 goes to 0 in the fourth. Repeating the third row walks 0, 2, 4, 7 or
    // 1, 3, 5, 6, so turning alone never crosses between those two rings.
    const int next[4][8] = {
        {1, 0, 6, 7, 5, 4, 2, 3},
        {5, 4, 3, 2, 1, 0, 7, 6},
        {2, 3, 4, 5, 7, 6, 1, 0},
        {7, 6, 0, 1, 2, 3, 5, 4},
    };
    for (int button = 0; button < 4; ++button) {
        for (int state = 0; state < FlipRotate::kStateCount; ++state) {
            EXPECT_EQ(FlipRotate::Next(state, Button(button)), next[button][state])
                << "button " << button << " state " << state;
        }
    }
    // Every state's flags lead back to it; four left turns make a full turn.
    for (int state = 0; state < FlipRotate::kStateCount; ++state) {
        // FlagsOf and StateOf must be changed together: a state that did not survive this round
        // trip would come back from its stored flags as a different picture.
        EXPECT_EQ(FlipRotate::StateOf(FlipRotate::FlagsOf(state)), state);
        int s = state;
        for (int i = 0; i < 4; ++i) {
            s = FlipRotate::Next(s, FlipRotate::TURN_LEFT);
        }
        EXPECT_EQ(s, state);
    }
    // Both turns at once match none of the eight states, so the answer is -1, which must not be
    // used as an index.
    FlipRotate::Flags both;
    both.turnLeft = both.turnRight = true;
    EXPECT_EQ(FlipRotate::StateOf(both), -1);
}

}  // namespace
