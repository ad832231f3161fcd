/*
 * Pins the arithmetic and text helpers for media settings with fixed inputs and worked results.
 * Most checks are plain calls whose answers can be recomputed by hand, with attention to limits,
 * refused input and output arguments that must stay untouched. The bit-rate helpers need a profile
 * object, so a small fake holds width, height and bit rate in public fields: the test sets them,
 * the helper goes through the interface, and the test reads the fields back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QString>

#include "AVBased/profile.h"
#include "NullProfile.h"
#include "mediavalues.h"

namespace {

// Packs a fraction with the numerator in the upper 32 bits and the denominator in the lower 32.
// The cast has to come before the shift, since shifting a 32-bit value by 32 is undefined.
quint64 rate(unsigned num, unsigned den) {
    return (quint64(num) << 32) | den;
}

// The video settings the bit-rate helpers read and write; every other
// operation of the profile is unused by them.
class FakeVideo : public AVBased::IProfileVideo {
public:
    // Public so that tests can set and read them directly; a bit rate of 0 stands for one not set
    // yet.
    int width = 640, height = 480, bitrate = 0;
    bool SetCodec(const char*) override { return false; }
    const char* GetCodec() override { return ""; }
    bool SetFourCC(const char*) override { return false; }
    const char* GetFourCC() override { return ""; }
    // The comma operator stores the value first and then yields true as the result of the setter.
    bool SetWidth(int w) override { return width = w, true; }
    int GetWidth() override { return width; }
    bool SetHeight(int h) override { return height = h, true; }
    int GetHeight() override { return height; }
    bool SetFrameRate(double) override { return false; }
    double GetFrameRate() override { return 0; }
    bool SetBitrate(int kbps) override { return bitrate = kbps, true; }
    int GetBitrate() override { return bitrate; }
};

// Owns its video settings, so the pointer it hands out is valid as long as the profile lives. With
// hasVideo false it returns null, like a profile without a video part.
class FakeProfile : public TestSupport::NullProfile {
public:
    FakeVideo video;
    bool hasVideo = true;
    AVBased::IProfileVideo* GetVideo() override { return hasVideo ? &video : nullptr; }
};

}  // namespace

TEST(MediaValues, FrameRatesAreSplitAndChecked) {
    EXPECT_EQ(rationalNum(rate(30000, 1001)), 30000u);
    EXPECT_EQ(rationalDen(rate(30000, 1001)), 1001u);
    struct Case {
        quint64 value;
        bool valid;
    };
    // Both ends of the accepted range are tried: 1/1 and 120/1 pass, 1/2 and 121/1 do not. A zero
    // denominator must be refused without dividing by it.
    const std::vector<Case> cases = {{rate(30000, 1001), true}, {rate(120, 1), true},
                                     {rate(1, 1), true},        {rate(121, 1), false},
                                     {rate(1, 2), false},       {rate(25, 0), false},
                                     {rate(0, 0), false},       {rate(0xFFFFFFFFu, 1), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isFrameRateValid(&c.value), c.valid)
            << rationalNum(c.value) << "/" << rationalDen(c.value);
    }
    EXPECT_FALSE(isFrameRateValid(nullptr));
}

TEST(MediaValues, MxfMaskAndProfileClasses) {
    // The mask is 256 plus one low bit per track: two tracks give 256 + 3 = 259, one gives 256 + 1
    // = 257. A negative count is treated like zero.
    EXPECT_EQ(mxfAudioTrackMask(2), 259);
    EXPECT_EQ(mxfAudioTrackMask(1), 257);
    EXPECT_EQ(mxfAudioTrackMask(0), 256);
    EXPECT_EQ(mxfAudioTrackMask(-3), 256);
    // A count of 64 is wider than an int has bits, so just the lower bound is checked, not an
    // exact mask.
    EXPECT_GT(mxfAudioTrackMask(64), 256);

    struct Case {
        int id;
        int cls;  // 0: no class
    };
    const std::vector<Case> cases = {{10001508, 1}, {10001471, 2}, {10001475, 2}, {10001476, 0},
                                     {10001479, 2}, {10001494, 2}, {10001613, 2}, {10001621, 2},
                                     {10001622, 0}, {10001514, 3}, {10001515, 3}, {10001516, 0},
                                     {10001517, 3}, {10001518, 3}, {0, 0}};
    for (const Case& c : cases) {
        // The marker -7 is not a class in the table, so it shows that the output stays untouched
        // when the id has no class.
        int cls = -7;
        EXPECT_EQ(classifyConverterError(c.id, &cls), c.cls != 0) << c.id;
        EXPECT_EQ(cls, c.cls != 0 ? c.cls : -7) << c.id;
    }
}

TEST(MediaValues, RatiosParseAndReduce) {
    double a = -1, b = -1;
    EXPECT_DOUBLE_EQ(parseRatio("16:9", ":", &a, &b), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(a, 16);
    EXPECT_DOUBLE_EQ(b, 9);
    // Reset so that the checks after the two malformed inputs can tell whether either call wrote
    // to a or b.
    a = b = -1;
    EXPECT_EQ(parseRatio("4:3:2", ":", &a, &b), 0);
    EXPECT_EQ(parseRatio("43", ":", &a, &b), 0);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);

    QString ratio = "keep", decimal = "keep";
    // The common divisor of 1440 and 1080 is 360, which gives 4:3; the quotient 1.333 is written
    // with the two decimals asked for. For 1920 by 1080 the divisor is 120, giving 16:9 and 1.78.
    reduceAspectRatio(1440, 1080, 2, &ratio, &decimal);
    EXPECT_EQ(ratio, "4:3");
    EXPECT_EQ(decimal, "1.33");
    reduceAspectRatio(1920, 1080, 2, &ratio, &decimal);
    EXPECT_EQ(ratio, "16:9");
    EXPECT_EQ(decimal, "1.78");
    // A zero or negative side must leave both strings as they were, hence the marker text.
    ratio = decimal = "keep";
    reduceAspectRatio(0, 1080, 2, &ratio, &decimal);
    reduceAspectRatio(1920, -4, 2, &ratio, &decimal);
    EXPECT_EQ(ratio, "keep");
    EXPECT_EQ(decimal, "keep");
}

TEST(MediaValues, StandardRatiosAreWholeEntries) {
    struct Case {
        QString decimal, ratio;
        bool standard;
        QString decimalAfter, ratioAfter;
    };
    // The call also rewrites its arguments. A decimal of one or more gets ":1" appended, while a
    // smaller one is inverted: 0.67 becomes 1:1.49, as 1 / 0.67 is about 1.49. This happens for
    // ratios that are not standard too, and 8:5 is renamed 16:10.
    const std::vector<Case> cases = {
        {"1.60", "8:5", true, "1.60:1", "16:10"},
        {"1.78", "16:9", true, "1.78:1", "16:9"},
        {"0.50", "1:2", true, "1:2.00", "1:2"},
        {"2.33", "7:3", false, "2.33:1", "7:3"},
        // Pieces of standard entries are not standard themselves.
        {"0.67", "6:9", false, "1:1.49", "6:9"},
        {"0.00", "0:16", false, "1:inf", "0:16"},
        {"0.60", "6:10", false, "1:1.67", "6:10"},
    };
    // Taken by value because the call changes decimal and ratio in place.
    for (Case c : cases) {
        EXPECT_EQ(isStandardAspectRatio(c.decimal, c.ratio), c.standard) << c.ratio.toStdString();
        EXPECT_EQ(c.ratio, c.ratioAfter);
        // A decimal of 0.00 would be inverted by dividing by zero. The text that results is left
        // open; the verdict and the ratio are still checked.
        if (c.decimalAfter != "1:inf") {
            EXPECT_EQ(c.decimal, c.decimalAfter);
        }
    }
}

TEST(MediaValues, PcmVolumeScalesAndClips) {
    short loud[] = {20000, -20000, 100, -100};
    // The last argument is a percentage: 20000 at 200 becomes 40000 and is held at 32767, the
    // largest 16-bit sample, instead of wrapping round to a negative one.
    scalePcmVolume(loud, sizeof loud, 200);
    EXPECT_EQ(loud[0], 32767);
    EXPECT_EQ(loud[1], -32768);
    EXPECT_EQ(loud[2], 200);
    EXPECT_EQ(loud[3], -200);

    short half[] = {1000, -1000, 7};
    // The size is in bytes, so 4 covers two 16-bit samples.
    scalePcmVolume(half, 4, 50);  // the third sample lies beyond the count
    EXPECT_EQ(half[0], 500);
    EXPECT_EQ(half[1], -500);
    EXPECT_EQ(half[2], 7);

    short same[] = {1234, -4321};
    scalePcmVolume(same, sizeof same, 100);
    EXPECT_EQ(same[0], 1234);
    scalePcmVolume(same, 3, 0);  // an odd last byte is left alone
    EXPECT_EQ(same[0], 0);
    EXPECT_EQ(same[1], -4321);
    // A null buffer with a size above zero must be ignored; the test passes by not crashing.
    scalePcmVolume(nullptr, 8, 0);
}

TEST(MediaValues, FontTagIsFilledAndEscaped) {
    // The four numbers after the size become the colour's hex digits in the order given: 255, 0,
    // 255, 0 is #FF00FF00. A style word keeps its trailing space unless it is the last of the
    // four, hence "bold " here.
    EXPECT_EQ(makeFontHtml(36, 255, 0, 255, 0, "Arial", false, true, false, false, "Hi"),
              "<font size=\"36\" color=\"#FF00FF00\" face=\"Arial\" fontstyle=\"bold \">Hi</font>");
    EXPECT_EQ(makeFontHtml(12, 1, 2, 3, 4, "Sans", true, true, true, true, ""),
              "<font size=\"12\" color=\"#01020304\" face=\"Sans\" "
              "fontstyle=\"italic bold underline strikeline\"></font>");
    EXPECT_EQ(makeFontHtml(10, 0, 0, 0, 0, "A\"B", false, false, false, false, "x<y & 'z'>"),
              "<font size=\"10\" color=\"#00000000\" face=\"A&quot;B\" fontstyle=\"\">"
              "x&lt;y &amp; &#39;z&#39;&gt;</font>");
    // Far longer than a typical fixed buffer: the text and its closing tag must come out whole.
    const std::string longText(5000, 'w');
    EXPECT_NE(makeFontHtml(1, 0, 0, 0, 0, "f", false, false, false, false, longText)
                  .find(longText + "</font>"),
              std::string::npos);
}

TEST(MediaValues, VideoBitrateAdjustments) {
    FakeProfile profile;
    profile.video.bitrate = 0;
    setVideoBitrateIfUnset(&profile, 1500);
    EXPECT_EQ(profile.video.bitrate, 1500);
    // A rate that is already set wins over the default, so 1500 stays.
    setVideoBitrateIfUnset(&profile, 900);
    EXPECT_EQ(profile.video.bitrate, 1500);

    struct Case {
        int width, height, before, after;
    };
    // At 640 by 480 a rate of 3000 is lowered to 2400, while 2000 and below stay as they are. An
    // unknown size, given as -1 on either side, leaves the rate alone.
    const std::vector<Case> cases = {{640, 480, 3000, 2400}, {640, 480, 150, 150},
                                     {640, 480, 200, 200},   {640, 480, 2000, 2000},
                                     {-1, 480, 3000, 3000},  {640, -1, 3000, 3000}};
    for (const Case& c : cases) {
        profile.video.width = c.width;
        profile.video.height = c.height;
        profile.video.bitrate = c.before;
        limitIPodVideoBitrate(&profile);
        EXPECT_EQ(profile.video.bitrate, c.after) << c.width << "x" << c.height << "@" << c.before;
    }

    // A profile without video settings and a null profile must both be tolerated. There is nothing
    // to compare, so getting through the calls is the check.
    profile.hasVideo = false;
    limitIPodVideoBitrate(&profile);
    setVideoBitrateIfUnset(&profile, 1);
    limitIPodVideoBitrate(nullptr);
    setVideoBitrateIfUnset(nullptr, 1);
}
