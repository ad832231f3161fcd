// The effect registry: which effects and parameters the timeline accepts,
// and the filter descriptions every renderer uses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
}

#include "AVBased/avproc.h"
#include "AvHandles.h"
#include "EffectRegistry.h"
#include "EngineError.h"
#include "PictureFilter.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "VideoFrame.h"

using namespace enginecommon;

namespace {

// Turns the outcome of a call into a number for the tables below: the code of a thrown
// EngineError, or 0 when the body returns normally. Other exceptions are not caught and fail the
// test.
int codeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const EngineError& error) {
        return error.code();
    }
    return 0;
}

// True when libavfilter builds a graph of description between a picture
// source and a sink.
bool graphBuilds(const std::string& description) {
    FilterGraphPtr graph(avfilter_graph_alloc());
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    // The buffer source needs to know its picture size, pixel format and time base before the
    // graph can be set up, even though no frame is ever sent through it.
    if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                     "video_size=64x48:pix_fmt=bgra:time_base=1/25", nullptr,
                                     graph.get()) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, graph.get()) < 0) {
        return false;
    }
    FilterInOutPtr outputs(avfilter_inout_alloc());
    FilterInOutPtr inputs(avfilter_inout_alloc());
    // The names look reversed because they are seen from the existing filters: the source's open
    // output feeds the description's input, and the description's output feeds the sink. They are
    // copied with av_strdup since avfilter_inout_free also frees the name.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    // The parser takes the address of both lists and changes them, leaving only what stayed
    // unconnected. The handles must give up ownership first, or they would free entries the parser
    // has already consumed.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int parsed =
        avfilter_graph_parse_ptr(graph.get(), description.c_str(), &in, &out, nullptr);
    // Frees whatever the parser left, on success and on failure alike; a null list is accepted.
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    // Parsing alone is not enough. Configuring the graph checks that all pads are connected and
    // that neighbouring filters agree on formats and sizes.
    return parsed >= 0 && avfilter_graph_config(graph.get(), nullptr) >= 0;
}

}  // namespace

// For each listed effect the registry must have an entry, give no reason against rendering, and
// produce from its defaults alone a description that libavfilter accepts. Names that differ in
// case, or that belong to the compositor, must not be found.
TEST(EffectRegistry, KnowsEveryEffectTheTimelineNames) {
    const std::vector<std::string> renderable = {AVBased::AVPROC_BRIGHTNESS_CONTRAST,
                                                 AVBased::AVPROC_GAUSS_BLUR,
                                                 AVBased::AVPROC_LAPLACIAN_SHARPEN,
                                                 AVBased::AVPROC_GRAY,
                                                 AVBased::AVPROC_FLIP_COLOR,
                                                 AVBased::AVPROC_INVERT,
                                                 AVBased::AVPROC_AGED_FILM,
                                                 AVBased::AVPROC_REVERSE,
                                                 AVBased::AVPROC_ROTATE90,
                                                 AVBased::AVPROC_2D_TO_3D,
                                                 AVBased::AVPROC_3D_RENDER};
    for (const std::string& name : renderable) {
        // Asserted, so a missing entry ends the test before its filter is asked for.
        ASSERT_NE(FindEffect(name), nullptr) << name;
        EXPECT_EQ(NotRenderableReason(name), "") << name;
        const std::string filter = EffectFilter(name, {});
        EXPECT_TRUE(graphBuilds(filter)) << name << ": " << filter;
    }
    EXPECT_TRUE(IsStereoEffect(AVBased::AVPROC_2D_TO_3D));
    EXPECT_TRUE(IsStereoEffect(AVBased::AVPROC_3D_RENDER));
    EXPECT_FALSE(IsStereoEffect(AVBased::AVPROC_REVERSE));
    // Lookup is case sensitive: "reverse" is the known name.
    EXPECT_EQ(FindEffect("Reverse"), nullptr);
    EXPECT_EQ(FindEffect(AVBased::AVPROC_VIDEO_COMPOSITE), nullptr);
}

TEST(EffectRegistry, ParametersAreCheckedByTheirRules) {
    // A code of 0 stands for accepted parameters, matching what codeOf returns when nothing is
    // thrown.
    struct Case {
        const char* effect;
        EffectParameters parameters;
        int code;
    };
    // The rows sit on both sides of each limit: -100 and 100.0 pass and 100.5 fails; a 2d_3d_type
    // of 1 to 4 is valid, so 0 and 5 fail. Numbers must be plain text with a decimal point,
    // without spaces, and switches take whole numbers only. A parameter given twice is refused
    // instead of letting one of the values win.
    const std::vector<Case> cases = {
        {"brightness_contrast", {{"brightness", "25"}, {"contrast", "-100"}}, 0},
        {"brightness_contrast", {{"brightness", "25.000"}, {"saturation", "100.0"}}, 0},
        {"brightness_contrast", {{"brightness", "100.5"}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"brightness", "25,5"}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"brightness", " 25"}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"brightness", ""}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"brightness", "nan"}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"brightness", "1"}, {"brightness", "2"}}, ERR_BAD_PARAM},
        {"brightness_contrast", {{"gamma", "1"}}, ERR_BAD_PARAM},
        {"reverse", {{"mirror", "1"}, {"vertical", "1"}}, 0},
        {"reverse", {{"mirror", "0.5"}}, ERR_BAD_PARAM},
        {"reverse", {{"mirror", "2"}}, ERR_BAD_PARAM},
        {"EffectNameRotate90X", {{"Rotate90XDerection", "1"}}, 0},
        {"EffectNameRotate90X", {{"Rotate90XDerection", "3"}}, ERR_BAD_PARAM},
        {"EffectNameRotate90X", {{"rotate90xderection", "1"}}, ERR_BAD_PARAM},
        {"gray", {}, 0},
        {"gray", {{"amount", "1"}}, ERR_BAD_PARAM},
        {"2D_3D_TransForm", {{"2d_3d_depth", "100"}, {"2d_3d_type", "2"}}, 0},
        {"2D_3D_TransForm", {{"2d_3d_type", "4"}}, 0},
        {"2D_3D_TransForm", {{"2d_3d_type", "5"}}, ERR_BAD_PARAM},
        {"2D_3D_TransForm", {{"2d_3d_type", "0"}}, ERR_BAD_PARAM},
        {"2D_3D_TransForm", {{"2d_3d_depth", "101"}}, ERR_BAD_PARAM},
        {"EffectName3DRenderEffect",
         {{"render_3d_mode", "4"},
          {"render_3d_depth", "50"},
          {"render_3d_swtich", "1"},
          {"render_3d_full", "1"}},
         0},
        {"EffectName3DRenderEffect", {{"render_3d_mode", "5"}}, ERR_BAD_PARAM},
        {"EffectName3DRenderEffect", {{"render_3d_full", "2"}}, ERR_BAD_PARAM},
        {"sparkles", {}, ERR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // The effect name and the first value are added to the message, as many rows share one
        // effect.
        EXPECT_EQ(codeOf([&] { CheckEffect(c.effect, c.parameters); }), c.code)
            << c.effect << " " << (c.parameters.empty() ? "" : c.parameters[0].second);
    }
    // A parameter that was not given yields its default, here 0 for mirror although vertical is
    // set.
    EXPECT_EQ(EffectValue("reverse", {{"vertical", "1"}}, "mirror"), 0.0);
    EXPECT_EQ(EffectValue("brightness_contrast", {{"contrast", "-12.5"}}, "contrast"), -12.5);
}

TEST(EffectRegistry, FilterDescriptionsFollowTheParameters) {
    // With both switches on, the flips are joined by a comma, which chains them in libavfilter:
    // the picture is mirrored first, then turned upside down.
    EXPECT_EQ(EffectFilter("reverse", {{"mirror", "1"}, {"vertical", "1"}}), "hflip,vflip");
    EXPECT_EQ(EffectFilter("reverse", {{"mirror", "0"}, {"vertical", "1"}}), "vflip");
    EXPECT_EQ(EffectFilter("reverse", {{"mirror", "1"}}), "hflip");
    // An effect that changes nothing still needs a valid description, so it becomes "null",
    // libavfilter's pass-through filter.
    EXPECT_EQ(EffectFilter("reverse", {}), "null");
    EXPECT_EQ(EffectFilter("EffectNameRotate90X", {{"Rotate90XDerection", "1"}}),
              "transpose=cclock");
    EXPECT_EQ(EffectFilter("EffectNameRotate90X", {{"Rotate90XDerection", "2"}}),
              "transpose=clock");
    // Setting a parameter to its neutral value counts as no change, so the picture is spared a
    // pass through eq.
    EXPECT_EQ(EffectFilter("brightness_contrast", {{"brightness", "0"}}), "null");
    const std::string eq = EffectFilter("brightness_contrast", {{"brightness", "50"}});
    // The -100 to 100 scale is mapped to that of eq. Brightness is divided by 100, so 50 gives
    // 0.5, while contrast and saturation left at 0 become the neutral factor 1.
    EXPECT_EQ(eq, "eq=brightness=0.5:contrast=1:saturation=1");
    EXPECT_TRUE(graphBuilds(eq));
    // The flag tells callers that width and height change places in the output; flipping keeps
    // them.
    EXPECT_TRUE(FindEffect("EffectNameRotate90X")->swapsSize);
    EXPECT_FALSE(FindEffect("reverse")->swapsSize);
}

TEST(EffectRegistry, ItemFiltersAndTheirBounds) {
    // The item filters return an empty string when there is nothing to do, unlike EffectFilter,
    // which returns "null". Code joining descriptions has to leave the empty ones out.
    EXPECT_EQ(CropFilter(0, 0, 0, 0), "");
    // The arguments are left, top, right and bottom. A 64 x 48 picture would keep 64 - 8 - 10 = 46
    // columns and 48 - 6 - 12 = 30 rows, starting at (8, 6).
    EXPECT_EQ(CropFilter(8, 6, 10, 12), "crop=w=iw-8-10:h=ih-6-12:x=8:y=6");
    EXPECT_TRUE(graphBuilds(CropFilter(8, 6, 10, 12)));
    EXPECT_EQ(codeOf([] { CropFilter(-1, 0, 0, 0); }), ERR_BAD_PARAM);

    EXPECT_EQ(DeinterlaceFilter(false), "");
    EXPECT_TRUE(graphBuilds(DeinterlaceFilter(true)));

    EXPECT_EQ(VolumeFilter(1.0), "");
    // Silence is a real change and needs its filter; only a volume of exactly 1 can be dropped.
    EXPECT_EQ(VolumeFilter(0.0), "volume=volume=0");
    EXPECT_EQ(VolumeFilter(2.5), "volume=volume=2.5");
    // The values lie just outside both ends of the range. NaN is listed because it compares false
    // with everything, so a test for "too small or too large" would let it through.
    for (double bad : {-0.5, MaxVolume + 0.01, std::nan("")}) {
        EXPECT_EQ(codeOf([&] { VolumeFilter(bad); }), ERR_BAD_PARAM) << bad;
    }

    EXPECT_EQ(AudioFadeFilter(0, 0, 10000), "");
    // Arguments are in milliseconds and the filter takes seconds. The closing fade starts at 10000
    // - 3000 = 7000 ms, hence start_time=7. In the next case the 5000 ms fade is cut to the item's
    // 1500 ms and starts at 0.
    EXPECT_EQ(AudioFadeFilter(2000, 3000, 10000),
              "afade=type=in:start_time=0:duration=2,afade=type=out:start_time=7:duration=3");
    // A fade longer than the item covers the item, never a negative start.
    EXPECT_EQ(AudioFadeFilter(0, 5000, 1500), "afade=type=out:start_time=0:duration=1.5");
    EXPECT_EQ(codeOf([] { AudioFadeFilter(-1, 0, 1000); }), ERR_BAD_PARAM);
}

// File names reach the subtitles filter inside a filter description, where quotes, brackets,
// commas, semicolons, colons and backslashes have their own meaning. Each name here breaks the
// description, or names another file, unless it is escaped for both the graph and the filter's
// options.
TEST(EffectRegistry, SubtitlesAreFoundWhateverTheirFileIsCalled) {
    TestSupport::TempDir dir;
    // A single cue from 0 to 5 seconds, so that a picture at the very start falls inside it.
    const std::string srt = "1\n00:00:00,000 --> 00:00:05,000\nHELLO\n";
    EXPECT_EQ(SubtitleFilter(""), "");
    for (const std::string name :
         {"plain.srt", "it's [a], b; c=d:e.srt", "back\\slash 'quoted'.srt", "中文.srt"}) {
        const std::string path = dir.write(name, srt);
        // The subtitles filter opens its file when the graph is made.
        EXPECT_TRUE(graphBuilds(SubtitleFilter(path))) << SubtitleFilter(path);
    }
    // The counterpart of the loop above: a graph that fails for a missing file shows that the
    // successes there depended on really opening one.
    EXPECT_FALSE(graphBuilds(SubtitleFilter(dir.file("missing.srt"))));
    {
        // A relative name with ":" is a file, not "<protocol>:<rest>".
        dir.write("sub:1.srt", srt);
        // The object lives to the end of the block, which covers the one check that needs a
        // relative path. The paths used afterwards come from dir again.
        TestSupport::WorkingFolder here(dir.path());
        EXPECT_TRUE(graphBuilds(SubtitleFilter("sub:1.srt"))) << SubtitleFilter("sub:1.srt");
    }

    // The line is burned into a black picture shown inside its time.
    std::unique_ptr<VideoFrame> black = VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, 320, 240);
    const VideoFrame::Plane& plane = black->planes()[0];
    // The frame is cleared line by line because the pitch may exceed the line's bytes. Bright
    // spots in the result can then only come from the filter.
    for (int y = 0; y < plane.lines; ++y) {
        std::memset(plane.data + y * plane.pitch, 0, plane.lineBytes);
    }
    PictureFilter filter;
    std::unique_ptr<VideoFrame> burned =
        filter.run(SubtitleFilter(dir.file("plain.srt")), black.get());
    int bright = 0;
    const VideoFrame::Plane& out = burned->planes()[0];
    for (int y = 0; y < out.lines; ++y) {
        for (int x = 0; x < out.lineBytes; ++x) {
            bright += out.data[y * out.pitch + x] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 100);
}

namespace {

// A 320 x 240 picture of two greys: 40 left of column 160, 200 from it on.
std::unique_ptr<VideoFrame> twoGreys() {
    std::unique_ptr<VideoFrame> picture =
        VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, 320, 240);
    const VideoFrame::Plane& plane = picture->planes()[0];
    for (int y = 0; y < plane.lines; ++y) {
        uint8_t* row = plane.data + y * plane.pitch;
        for (int x = 0; x < 320; ++x) {
            // The two greys lie on either side of the level of 120 that edgeOf looks for. Blue,
            // green and red are equal, so the edge is at column 160 in whichever channel is read.
            const uint8_t grey = x < 160 ? 40 : 200;
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = grey;
            row[x * 4 + 3] = 255;
        }
    }
    return picture;
}

// The first column from `from` to `to` (exclusive) whose channel (0 blue,
// 1 green, 2 red of the 32-bit picture) is above the middle grey in row y;
// -1 when none is.
int edgeOf(const VideoFrame& picture, int channel, int y, int from, int to) {
    // The result counts from the start of the range, so views at different places in the output
    // can be compared directly. In a 640 wide picture with the right view from column 320, an edge
    // at column 486 gives 166.
    const VideoFrame::Plane& plane = picture.planes()[0];
    const uint8_t* row = plane.data + y * plane.pitch;
    for (int x = from; x < to; ++x) {
        if (row[x * 4 + channel] > 120) {
            return x - from;
        }
    }
    return -1;
}

int widthOf(const VideoFrame& picture) {
    // Derived from the visible bytes of a line and not from the pitch, which may include padding.
    return picture.planes()[0].lineBytes / 4;
}

}  // namespace

// Each 3D rendering shows two views of the picture, the right eye's moved
// right by the parallax of the depth (2 * trunc(height * depth / 4000)
// pixels: 6 for depth 50 at 240 lines), arranged as asked.
TEST(EffectRegistry, StereoRenderingsArrangeTwoViewsApartByTheDepth) {
    // Each view is described by where to look for it: a colour channel for anaglyphs, a column
    // range for side by side, a row for top and bottom. The expected edges count from the start of
    // that view's columns.
    struct Case {
        const char* name;
        EffectParameters parameters;
        int width;
        // Edges of the left and the right eye's view: channel, row, and the
        // columns of the view in the output; the edge expected in each view.
        int leftChannel, leftRow, leftFrom, leftTo;
        int rightChannel, rightRow, rightFrom, rightTo;
        int leftEdge, rightEdge;
    };
    const std::string twoD = AVBased::AVPROC_2D_TO_3D;
    const std::string render = AVBased::AVPROC_3D_RENDER;
    // The source edge at column 160 stays in the left view and moves in the right one. Depth 50
    // gives 160 + 6 = 166 and depth 100 gives 160 + 12 = 172. Squeezing to half width halves the
    // positions to 80 and 83. For top and bottom the rows pick the view: 60 and 180 lie in the two
    // halves of 240 lines, 100 and 340 in those of 480.
    const std::vector<Case> cases = {
        // Anaglyphs: the left eye in red, the right eye in blue or green.
        {"red/blue",
         {{"2d_3d_type", "1"}, {"2d_3d_depth", "50"}},
         320,
         2,
         100,
         0,
         320,
         0,
         100,
         0,
         320,
         160,
         166},
        {"red/green",
         {{"2d_3d_type", "2"}, {"2d_3d_depth", "50"}},
         320,
         2,
         100,
         0,
         320,
         1,
         100,
         0,
         320,
         160,
         166},
        {"red/blue deeper",
         {{"2d_3d_type", "1"}, {"2d_3d_depth", "100"}},
         320,
         2,
         100,
         0,
         320,
         0,
         100,
         0,
         320,
         160,
         172},
        {"no depth",
         {{"2d_3d_type", "1"}, {"2d_3d_depth", "0"}},
         320,
         2,
         100,
         0,
         320,
         0,
         100,
         0,
         320,
         160,
         160},
        // Side by side, each view squeezed to half the width.
        {"side by side",
         {{"2d_3d_type", "3"}, {"2d_3d_depth", "50"}},
         320,
         1,
         100,
         0,
         160,
         1,
         100,
         160,
         320,
         80,
         83},
        // Top and bottom, each view squeezed to half the height.
        {"top and bottom",
         {{"2d_3d_type", "4"}, {"2d_3d_depth", "50"}},
         320,
         1,
         60,
         0,
         320,
         1,
         180,
         0,
         320,
         160,
         166},
        // The profile's renderer: whole views side by side, and the eyes
        // swapped (the moved view first).
        {"full side by side",
         {{"render_3d_mode", "3"}, {"render_3d_depth", "50"}, {"render_3d_full", "1"}},
         640,
         1,
         100,
         0,
         320,
         1,
         100,
         320,
         640,
         160,
         166},
        {"swapped",
         {{"render_3d_mode", "3"},
          {"render_3d_depth", "50"},
          {"render_3d_full", "1"},
          {"render_3d_swtich", "1"}},
         640,
         1,
         100,
         0,
         320,
         1,
         100,
         320,
         640,
         166,
         160},
        {"full top and bottom",
         {{"render_3d_mode", "4"}, {"render_3d_depth", "50"}, {"render_3d_full", "1"}},
         320,
         1,
         100,
         0,
         320,
         1,
         340,
         0,
         320,
         160,
         166},
    };
    // One source serves all cases, since run hands back a new picture.
    std::unique_ptr<VideoFrame> source = twoGreys();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first parameter's name selects the effect: rfind with position 0 matches only at the
        // start, so "render_3d_mode" picks the renderer and "2d_3d_type" the transform. Each case
        // therefore needs at least one parameter.
        const std::string effect =
            c.parameters.front().first.rfind("render", 0) == 0 ? render : twoD;
        PictureFilter filter;
        std::unique_ptr<VideoFrame> out =
            filter.run(EffectFilter(effect, c.parameters), source.get());
        ASSERT_TRUE(out);
        EXPECT_EQ(widthOf(*out), c.width);
        // One column of tolerance covers the blur that scaling and colour conversion leave at the
        // edge. A view without an edge gives -1, which is far from any expected position and
        // fails.
        EXPECT_NEAR(edgeOf(*out, c.leftChannel, c.leftRow, c.leftFrom, c.leftTo), c.leftEdge, 1);
        EXPECT_NEAR(edgeOf(*out, c.rightChannel, c.rightRow, c.rightFrom, c.rightTo), c.rightEdge,
                    1);
    }
    // Mode 0 of a profile renders nothing.
    EXPECT_EQ(EffectFilter(render, {{"render_3d_mode", "0"}}), "null");
}
