// The per-stream settings texts turned into stream description numbers:
// frame rates as rationals, bitrate texts with their codes, sizes.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "AVBased/avbase_types.h"
#include "streamtexts.h"

namespace {

struct RateCase {
    double fps;
    quint64 numerator;
    quint64 denominator;
};

quint64 rate(quint64 numerator, quint64 denominator) {
    return (numerator << 32) | denominator;
}

}  // namespace

TEST(FrameRateToRational, NtscWholeAndFractionalRates) {
    const RateCase cases[] = {
        {23.976, 24000, 1001},
        {29.97, 30000, 1001},
        {59.94, 60000, 1001},
        {25.0, 25025, 1001},
        {24.0, 24024, 1001},
        {30.0, 30030, 1001},
        {60.0, 60060, 1001},
        {50.0, 50050, 1001},
        {1.0, 1001, 1001},
        // Not cut to a whole number of frames.
        {12.5, 12500, 1000},
        {47.952, 47952, 1000},
        {14.985, 14985, 1000},
    };
    for (const RateCase& c : cases) {
        EXPECT_EQ(frameRateToRational(c.fps), rate(c.numerator, c.denominator)) << c.fps;
        const double back = static_cast<double>(c.numerator) / static_cast<double>(c.denominator);
        EXPECT_NEAR(back, c.fps, 0.03) << c.fps;
    }
}

TEST(FrameRateToRational, RatesWithoutAUsableValueGiveZero) {
    for (double fps :
         {0.0, 0.05, -0.05, -1.0, -25.0, 2.0e6, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(frameRateToRational(fps), 0u) << fps;
    }
}

TEST(ParseBitrateText, CodesStayKilobitsBecomeBits) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"4", 4000},
        {"128", 128000},
        {"1500", 1500000},
        {"128k", 128000},
        {"", 0},
        {"abc", 0},
        {"-1", -1000},
        {"03", 3000},
        {"99999999", INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseBitrateText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ParseSizeString, WidthAndHeightFromTheirPieces) {
    const struct {
        const char* text;
        int width;
        int height;
    } cases[] = {
        {"1280*720", 1280, 720}, {"1280", 1280, 0}, {"*720", 720, 0}, {"1920**1080", 1920, 1080},
        {"0*0", 0, 0},           {"-1*-1", -1, -1}, {"", 0, 0},       {"wide*tall", 0, 0},
        {"640*480*2", 640, 480},
    };
    for (const auto& c : cases) {
        AVBased::StreamInfo stream;
        stream.width = 99;
        stream.height = 99;
        parseSizeString(c.text, &stream);
        EXPECT_EQ(stream.width, c.width) << c.text;
        EXPECT_EQ(stream.height, c.height) << c.text;
    }
    parseSizeString("1*1", nullptr);
}

TEST(SetCodecFromText, TheRecordOwnsACopy) {
    AVBased::StreamInfo stream;
    setCodecFromText("h264", &stream);
    ASSERT_NE(stream.codec, nullptr);
    EXPECT_STREQ(stream.codec, "h264");
    // The record's own text may be handed back in.
    setCodecFromText(stream.codec, &stream);
    EXPECT_STREQ(stream.codec, "h264");
    std::string text = "aac";
    setCodecFromText(text, &stream);
    text[0] = 'x';
    EXPECT_STREQ(stream.codec, "aac");
    setCodecFromText("", &stream);
    EXPECT_STREQ(stream.codec, "");
    setCodecFromText("mp3", nullptr);
}
