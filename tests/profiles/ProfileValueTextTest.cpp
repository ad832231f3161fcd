// The Profile Settings editors' texts read as profile values, with their
// limits, the names of the special values and the audio channel rules.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include <QStringList>

#include "profileOptionNames.h"
#include "profileValueText.h"

namespace {

// Width and height are compared only when valid is true, so the zeros in the refused rows are
// fillers and not expected results.
struct SizeCase {
    const char* text;
    bool valid;
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class VideoSizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(VideoSizeText, ReadsWithinTheLimit) {
    const SizeCase& c = GetParam();
    // No row expects 7, so a 7 left after the call shows that the parser did not write the value.
    // A refused text must leave both outputs alone, even when one half of it is readable, as in
    // "100*5001".
    int width = 7;
    int height = 7;
    // The assertion ends the test on a mismatch, because the branch below is chosen from the
    // expected result and would then check the wrong thing.
    ASSERT_EQ(parseVideoSizeText(QString::fromUtf8(c.text), &width, &height), c.valid);
    if (c.valid) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    } else {
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 7);
    }
}

// The limit is 5000 for each side and is itself allowed: "5000*5000" passes while "100*5001"
// fails. The value -1 stays as the automatic code, but another negative becomes 0, so "-5*100"
// gives 0 and 100. The separator may be a star or an x in either case, with spaces around it.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoSizeText,
    ::testing::Values(SizeCase{"320*240", true, 320, 240}, SizeCase{"640x360", true, 640, 360},
                      SizeCase{"640 X 360", true, 640, 360}, SizeCase{"0*0", true, 0, 0},
                      SizeCase{"5000*5000", true, 5000, 5000}, SizeCase{"-5*100", true, 0, 100},
                      SizeCase{"-1*-1", true, -1, -1}, SizeCase{"ORIGINAL", true, 0, 0},
                      SizeCase{"auto", true, -1, -1}, SizeCase{"abc*240", false, 0, 0},
                      SizeCase{"6000*100", false, 0, 0}, SizeCase{"100*5001", false, 0, 0},
                      SizeCase{"*240", false, 0, 0}, SizeCase{"1*2*3", false, 0, 0},
                      SizeCase{"", false, 0, 0}, SizeCase{"big", false, 0, 0}));

// Three suites share this record. The value is a double so that it can hold 29.97; the suites with
// whole-number results cast it to int before comparing.
struct NumberCase {
    const char* text;
    bool valid;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class VideoBitrateText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(VideoBitrateText, GivesKbpsOrACode) {
    const NumberCase& c = GetParam();
    // This start value lies inside the accepted range but is in no row, so finding it again after
    // a refused text proves that nothing was stored.
    int kbps = 12345;
    ASSERT_EQ(parseVideoBitrateText(QString::fromUtf8(c.text), &kbps), c.valid);
    EXPECT_EQ(kbps, c.valid ? static_cast<int>(c.value) : 12345);
}

// Results 0, -1 and 1 to 3 are codes, not rates. The automatic code can be reached by its word
// only: "auto" gives -1, while the typed number "-1" is refused. The upper limit belongs to the
// range, so 50000 passes and 50001 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoBitrateText,
    ::testing::Values(NumberCase{"original", true, 0}, NumberCase{"auto", true, -1},
                      NumberCase{"high quality", true, 1}, NumberCase{"Medium Quality", true, 2},
                      NumberCase{"low quality", true, 3}, NumberCase{"0", true, 0},
                      NumberCase{"2500", true, 2500}, NumberCase{"50000", true, 50000},
                      NumberCase{"50001", false, 0}, NumberCase{"-1", false, 0},
                      NumberCase{"96k", false, 0}, NumberCase{"", false, 0}));

class FrameRateText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FrameRateText, GivesFramesPerSecondOrACode) {
    const NumberCase& c = GetParam();
    // No row expects 99.5, so it marks an output the parser left untouched.
    double fps = 99.5;
    ASSERT_EQ(parseFrameRateText(QString::fromUtf8(c.text), &fps), c.valid);
    EXPECT_DOUBLE_EQ(fps, c.valid ? c.value : 99.5);
}

// The "nan" row matters because NaN compares false with both limits, so a check that only rejects
// values below 0 or above 120 would let it through. The limit of 120 is itself accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameRateText,
    ::testing::Values(NumberCase{"0", true, 0}, NumberCase{"0.0", true, 0},
                      NumberCase{"25", true, 25}, NumberCase{"29.97", true, 29.97},
                      NumberCase{"120", true, 120}, NumberCase{"121", false, 0},
                      NumberCase{"-3", false, 0}, NumberCase{"original", true, 0},
                      NumberCase{"AUTO", true, -1}, NumberCase{"nan", false, 0},
                      NumberCase{"inf", false, 0}, NumberCase{"fast", false, 0}));

class ChannelsText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ChannelsText, GivesTheCount) {
    const NumberCase& c = GetParam();
    int channels = 42;
    ASSERT_EQ(parseChannelsText(QString::fromUtf8(c.text), &channels), c.valid);
    EXPECT_EQ(channels, c.valid ? static_cast<int>(c.value) : 42);
}

// A count without a name, such as "4", is still read as a number. Zero is refused here, unlike in
// the bit rate and frame rate texts, where it stands for the original value.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelsText,
    ::testing::Values(NumberCase{"Mono", true, 1}, NumberCase{"Stereo", true, 2},
                      NumberCase{"5.1 Channels", true, 6}, NumberCase{"7.1 channels", true, 8},
                      NumberCase{"4", true, 4}, NumberCase{"0", false, 0},
                      NumberCase{"surround", false, 0}, NumberCase{"", false, 0}));

struct RuleCase {
    int channels;
    const char* codec;
    ChannelRule broken;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.channels << " channels, " << c.codec;
}

class ChannelRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ChannelRules, NameTheRuleACodecBreaks) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(brokenChannelRule(c.channels, QString::fromLatin1(c.codec)), c.broken);
}

// Codec names are compared with their case: six channels are kept for "aac" but refused for "AAC".
// Eight channels pass with wmav3 and fail with aac, one channel is refused for wmav3, and two
// channels pass with it.
INSTANTIATE_TEST_SUITE_P(Table, ChannelRules,
                         ::testing::Values(RuleCase{8, "wmav3", ChannelRule::Kept},
                                           RuleCase{8, "aac", ChannelRule::EightNeedsWmav3},
                                           RuleCase{6, "aac", ChannelRule::Kept},
                                           RuleCase{6, "ac3", ChannelRule::Kept},
                                           RuleCase{6, "Linear-PCM", ChannelRule::Kept},
                                           RuleCase{6, "pcm_s16le", ChannelRule::Kept},
                                           RuleCase{6, "AAC", ChannelRule::SixNeedsSurroundCodec},
                                           RuleCase{6, "mp3", ChannelRule::SixNeedsSurroundCodec},
                                           RuleCase{1, "wmav3", ChannelRule::MonoRefusesWmav3},
                                           RuleCase{1, "aac", ChannelRule::Kept},
                                           RuleCase{2, "wmav3", ChannelRule::Kept}));

// A translated list keeps its length and order, and an item without a name passes through as it
// was, whether it is a number such as "4" or no number at all, such as "x".
TEST(OptionNames, NameTheCodesOfTheLists) {
    const OptionNameTable& names = optionNameTable();
    EXPECT_EQ(names.channelNames.translate({"1", "2", "4", "6", "x"}),
              QStringList({"Mono", "Stereo", "4", "5.1 Channels", "x"}));
    EXPECT_EQ(names.bitrateNames.translate({"0", "-1", "3", "800"}),
              QStringList({"original", "auto", "low quality", "800"}));
    EXPECT_EQ(names.mode3DNames.translate({"1", "2", "3", "4"}),
              QStringList({"Red/Blue Anaglyph", "Red/Green Anaglyph", "Left/Right Mode",
                           "Top/Bottom Mode"}));
    EXPECT_EQ(names.channelNames.valueOf("stereo"), 2);
    // INT_MAX means that the name is unknown. A result of -1 could not say so, because it is the
    // code for "auto" in the bit rate list.
    EXPECT_EQ(names.channelNames.valueOf("Quad"), INT_MAX);
    EXPECT_EQ(names.channelNames.nameOf(3), QString());
    EXPECT_EQ(names.frameRateNames.valueOf("Original"), 0);
    EXPECT_TRUE(names.isAutoText("AUTO"));
    EXPECT_FALSE(names.isOriginalText("orig"));
}

// The same two variables go through all the calls, so the order matters: each check sees what the
// latest successful call stored.
TEST(DefaultChoices, ReadTheListsItems) {
    int width = 5;
    int height = 5;
    EXPECT_TRUE(defaultSizeValue("1280*720", &width, &height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_TRUE(defaultSizeValue("original", &width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(defaultSizeValue("auto", &width, &height));
    EXPECT_EQ(height, -1);
    // Another shape leaves the value as it was.
    EXPECT_FALSE(defaultSizeValue("hd", &width, &height));
    // This -1 was stored by the "auto" call above; the refused "hd" must not have replaced it.
    EXPECT_EQ(width, -1);
    EXPECT_DOUBLE_EQ(defaultFrameRateValue("original"), 0.0);
    EXPECT_DOUBLE_EQ(defaultFrameRateValue("auto"), -1.0);
    EXPECT_DOUBLE_EQ(defaultFrameRateValue("23.976"), 23.976);
}

// Modes 3 and 4 have two pictures each, chosen by whether full is zero. Any nonzero value counts
// as full, so mode 4 with 7 gives picture 5, just after the 4 it gives with 0. Modes outside 1 to
// 4 give -1.
TEST(ModePictures, FollowModeAndFullness) {
    const struct {
        int mode, full, picture;
    } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 0, 2},  {3, 1, 3},
                 {4, 0, 4}, {4, 7, 5}, {0, 0, -1}, {5, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(modePictureIndex(c.mode, c.full), c.picture) << c.mode << "/" << c.full;
    }
}

}  // namespace
