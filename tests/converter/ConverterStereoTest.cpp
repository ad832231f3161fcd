// The installed 3D profiles: each converts a clip into a playable file whose
// pictures show the 3D arrangement it names, and a timeline item's own 3D
// effect gives way to the profile's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "AVBased/avproc.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;
using MediaSamples::Picture;

namespace {

// Channels of a picture as MediaSamples reads them.
enum Channel { RED, GREEN, BLUE };

int channelOf(const MediaSamples::Rgb& p, Channel c) {
    return c == RED ? p.r : c == GREEN ? p.g : p.b;
}

// The first column from `from` to `to` (exclusive) of row y whose channel is
// above the middle of the clip's two greys (0x60 and 0xA0), counted from
// `from`; -1 when none is.
int edgeOf(const Picture& p, Channel c, int y, int from, int to) {
    for (int x = from; x < to; ++x) {
        if (channelOf(p.at(x, y), c) > 128) {
            return x - from;
        }
    }
    return -1;
}

struct StereoCase {
    const char* name;
    int profileId;
    const char* videoCodec;
    // The left eye's view and the right eye's view: channel, row, columns.
    Channel leftChannel;
    int leftRow, leftFrom, leftTo;
    Channel rightChannel;
    int rightRow, rightFrom, rightTo;
    // Where the clip's edge (column 160 of 320) lies in each view: the
    // profiles' depth 50 moves the right eye's view 6 pixels right at 240
    // lines; halved views halve it.
    int leftEdge, rightEdge;
    // A channel that the anaglyph leaves dark; -1 for none.
    int darkChannel;
};

void PrintTo(const StereoCase& c, std::ostream* os) {
    *os << c.name;
}

class ConverterStereo : public ::testing::TestWithParam<StereoCase> {};

}  // namespace

TEST_P(ConverterStereo, ProfileMakesItsArrangement) {
    const StereoCase& c = GetParam();
    ASSERT_FALSE(MediaSamples::edgeClip().empty());
    ProfilePtr profile = installedProfile(c.profileId);
    ASSERT_TRUE(profile) << "profile folder: " << binFolder();
    TestSupport::TempDir out;
    const std::string output =
        out.file(std::string("stereo") + profile->GetFormat()->GetExtension());
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(MediaSamples::edgeClip().c_str(), output.c_str(),
                                      profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    ASSERT_TRUE(runToEnd(*converter));
    ASSERT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED);

    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    ASSERT_TRUE(facts.readable);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->codec, c.videoCodec);
    EXPECT_EQ(facts.first("video")->width, 320);
    EXPECT_EQ(facts.first("video")->height, 240);
    EXPECT_EQ(facts.first("video")->frames, 50);

    const Picture p = MediaSamples::pictureAt(output, 1.0);
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(edgeOf(p, c.leftChannel, c.leftRow, c.leftFrom, c.leftTo), c.leftEdge, 2);
    EXPECT_NEAR(edgeOf(p, c.rightChannel, c.rightRow, c.rightFrom, c.rightTo), c.rightEdge, 2);
    if (c.darkChannel >= 0) {
        EXPECT_LT(channelOf(p.mean(0, 100, 320, 40), static_cast<Channel>(c.darkChannel)), 40);
    }
}

INSTANTIATE_TEST_SUITE_P(InstalledProfiles, ConverterStereo,
                         ::testing::Values(StereoCase{"Mp4RedBlue", 10001801, "h264", RED, 120, 0,
                                                      320, BLUE, 120, 0, 320, 160, 166, GREEN},
                                           StereoCase{"Mp4RedGreen", 10001802, "h264", RED, 120, 0,
                                                      320, GREEN, 120, 0, 320, 160, 166, BLUE},
                                           StereoCase{"Mp4SideBySide", 10001803, "h264", GREEN, 120,
                                                      0, 160, GREEN, 120, 160, 320, 80, 83, -1},
                                           StereoCase{"MkvTopAndBottom", 10001804, "h264", GREEN,
                                                      60, 0, 320, GREEN, 180, 0, 320, 160, 166, -1},
                                           StereoCase{"AviRedBlue", 10001805, "mpeg4", RED, 120, 0,
                                                      320, BLUE, 120, 0, 320, 160, 166, GREEN}),
                         [](const ::testing::TestParamInfo<StereoCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ConverterStereoTimeline, TheProfileRendersInsteadOfTheItemsOwn3D) {
    ASSERT_FALSE(MediaSamples::edgeClip().empty());
    TestSupport::TempDir dir;
    enginetimeline::Timeline timeline;
    timeline.items.push_back(TimelineKit::item(MediaSamples::edgeClip()));
    // Side by side asked by the item; the red/blue profile wins.
    timeline.items.back().effects.push_back(TimelineKit::effect(
        AVBased::AVPROC_2D_TO_3D, {{"2d_3d_depth", "50"}, {"2d_3d_type", "3"}}));
    ProfilePtr anaglyph = installedProfile(10001801);
    ASSERT_TRUE(anaglyph);
    const std::string output = dir.file("out.mp4");
    const TimelineKit::Outcome o =
        TimelineKit::convert(TimelineKit::save(timeline, dir.path()), output, anaglyph.get());
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const Picture p = MediaSamples::pictureAt(output, 1.0);
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(edgeOf(p, RED, 120, 0, 320), 160, 2);
    EXPECT_NEAR(edgeOf(p, BLUE, 120, 0, 320), 166, 2);

    // The same item with a 2D profile shows its own side by side.
    const std::string flat = dir.file("flat.mp4");
    const TimelineKit::Outcome o2 =
        TimelineKit::convert(TimelineKit::save(timeline, dir.path(), "flat.seix"), flat);
    ASSERT_EQ(o2.state, AVBased::CONVERT_TASK_FINISHED) << o2.log;
    const Picture q = MediaSamples::pictureAt(flat, 1.0);
    ASSERT_FALSE(q.empty());
    EXPECT_NEAR(edgeOf(q, GREEN, 120, 0, 160), 80, 2);
    EXPECT_NEAR(edgeOf(q, GREEN, 120, 160, 320), 83, 2);
}
