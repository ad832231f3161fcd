/*
 * Checks how a bit rate code, picture size and frame rate become a rate in kbit/s. Table rows
 * cover accepted input, each run with a stale error set first to show that success clears it. A
 * second test covers refused input.
 */
#include <gtest/gtest.h>

#include "AVBased/image.h"
#include "TarvoErrors.h"

namespace {

struct BitrateCase {
    const char* name;
    int bitrate;
    int width;
    int height;
    double frameRate;
    int expected;  // kbit/s
};

class BitrateCode : public ::testing::TestWithParam<BitrateCase> {};

TEST_P(BitrateCode, MapsToKilobits) {
    const BitrateCase& c = GetParam();
    GetTarvoException()->Set(1, "stale", __LINE__, __FILE__);
    EXPECT_EQ(c.expected, AVBasedMapBitrateCode(c.bitrate, c.width, c.height, c.frameRate));
    EXPECT_EQ(0, GetTarvoException()->GetCode());
}

// The expected rates fit 0.12, 0.08 and 0.05 bits per pixel for codes 1, 2 and 3: 51,840,000 *
// 0.12 = 6,220,800 bit/s, rounded to 6221.
INSTANTIATE_TEST_SUITE_P(
    Codes, BitrateCode,
    ::testing::Values(
        // 1920 x 1080 at 25 fps is 51,840,000 pixels a second.
        BitrateCase{"HighFullHd", 1, 1920, 1080, 25.0, 6221},
        BitrateCase{"MediumFullHd", 2, 1920, 1080, 25.0, 4147},
        BitrateCase{"LowFullHd", 3, 1920, 1080, 25.0, 2592},
        BitrateCase{"AutomaticIsMedium", -1, 1280, 720, 30.0, 2212},
        BitrateCase{"SmallPictureKeepsAFloor", 3, 160, 120, 10.0, 100},
        BitrateCase{"SourceRateStays", 0, 0, 0, 0.0, 0},
        BitrateCase{"ConcreteRateStays", 1500, 0, 0, 0.0, 1500}),
    [](const ::testing::TestParamInfo<BitrateCase>& info) { return std::string(info.param.name); });

// Zero is also a valid result for bit rate 0, so the error code marks the refusal.
TEST(BitrateCode, RefusesWhatCannotBeMapped) {
    const struct {
        int bitrate, width, height;
        double frameRate;
    } refused[] = {{-2, 1920, 1080, 25.0}, {1, 0, 1080, 25.0}, {2, 1920, -1, 25.0},
                   {3, 1920, 1080, 0.0}};
    for (const auto& c : refused) {
        EXPECT_EQ(0, AVBasedMapBitrateCode(c.bitrate, c.width, c.height, c.frameRate));
        EXPECT_EQ(ERR_BAD_PARAM, GetTarvoException()->GetCode()) << c.bitrate << " " << c.width;
    }
}

}  // namespace
