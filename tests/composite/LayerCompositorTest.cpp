// Layers of picture files, video files and texts with their placements,
// sizes, time windows and transparency; files that cannot be shown.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Canvas.h"
#include "EngineError.h"
#include "LayerCompositor.h"
#include "LayerMedia.h"
#include "MediaProbe.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "TextPicture.h"

using AVBased::OverlayItemInfo;
using enginecomposite::LayerCompositor;
using enginecomposite::LayerMedia;

namespace {

// Adds layers to a compositor, composes them onto a canvas of one plain colour at a given
// millisecond, and compares chosen pixels with the expected colour within a tolerance. The media
// come from files(), which makes them with ffmpeg on first use and shares them read-only between
// tests; a failed build shows as an empty redPng, which the tests using those files assert on
// first. Layers are addressed by the id addLayer returns, so a layer has to be added before its
// placement or picture can be changed. Refusals arrive as EngineError and are compared by code.
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kBlack{0, 0, 0};

// Files made once for the whole run.
struct Files {
    // Owned here so that the folder lasts as long as the paths into it.
    TestSupport::TempDir dir;
    std::string redPng;        // 64x64 opaque red
    std::string halfRedPng;    // 32x32 red at alpha 128
    std::string redJpeg;       // 64x64 red
    std::string redThenBlue;   // 2 s, 32x32: red for 1 s, then blue
    std::string tone;          // sound only
    Files() {
        redPng = dir.file("red.png");
        halfRedPng = dir.file("half.png");
        redJpeg = dir.file("red.jpg");
        redThenBlue = dir.file("redblue.mkv");
        tone = dir.file("tone.wav");
        // The chain stops at the first command that fails, so one flag covers all the files. The
        // two-coloured clip joins two sources of 25 frames each, and -g 1 makes every frame a key
        // frame, so that seeking can land on any picture.
        const bool made =
            MediaProbe::ffmpeg("-f lavfi -i color=c=red:s=64x64 -frames:v 1 " + redPng) &&
            MediaProbe::ffmpeg("-f lavfi -i color=c=red@0.5:s=32x32,format=rgba -frames:v 1 " +
                               halfRedPng) &&
            MediaProbe::ffmpeg("-f lavfi -i color=c=red:s=64x64 -frames:v 1 -q:v 2 " + redJpeg) &&
            MediaProbe::ffmpeg("-f lavfi -i color=c=red:s=32x32:r=25:d=1 -f lavfi -i "
                               "color=c=blue:s=32x32:r=25:d=1 -filter_complex "
                               "[0][1]concat=n=2:v=1 -c:v ffv1 -g 1 " +
                               redThenBlue) &&
            MediaProbe::ffmpeg("-f lavfi -i sine=d=0.5 " + tone);
        if (!made) {
            // gtest's ASSERT macros cannot be used in a constructor, so the failure is kept as an
            // empty path for the tests to check.
            redPng.clear();
        }
    }
};

// The static is built by the first test that calls this and kept until the program ends, so ffmpeg
// runs once however many tests use the files.
const Files& files() {
    static const Files f;
    return f;
}

// Fields not set here keep the defaults of OverlayItemInfo; tests change times and transparency on
// the returned copy. left and top are narrowed to 16 bits, so they must fit -32768 to 32767.
OverlayItemInfo at(int left, int top, uint16_t width = OverlayItemInfo::NATURAL_SIZE,
                   uint16_t height = OverlayItemInfo::NATURAL_SIZE) {
    OverlayItemInfo p;
    p.left = static_cast<int16_t>(left);
    p.top = static_cast<int16_t>(top);
    p.width = width;
    p.height = height;
    return p;
}

// 0 means that body threw nothing. Exceptions other than EngineError pass through and fail the
// test.
int failureCode(const std::function<void()>& body) {
    try {
        body();
    } catch (const enginecommon::EngineError& e) {
        return e.code();
    }
    return 0;
}

}  // namespace

TEST(LayerCompositor, PictureFileAtItsPlaceAndSize) {
    ASSERT_FALSE(files().redPng.empty());
    for (const std::string& file : {files().redPng, files().redJpeg}) {
        LayerCompositor compositor;
        const int id = compositor.addLayer(file, at(10, 10));
        int w = 0, h = 0;
        compositor.drawnSize(id, &w, &h);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        Canvas canvas(AV_PIX_FMT_YUV420P, 160, 120, kBlack);
        compositor.compose(canvas.target(), 0);
        // The 64x64 layer at (10, 10) covers 10 to 73 both ways: (40, 40) is inside it, (100, 100)
        // outside. Colours pass through YUV here, hence wider tolerances than on the BGRA canvas
        // below.
        EXPECT_TRUE(near(canvas.at(40, 40), kRed, 24)) << file << text(canvas.at(40, 40));
        EXPECT_TRUE(near(canvas.at(100, 100), kBlack, 12)) << file;
    }
    // A given size scales the picture; one side keeps its shape.
    LayerCompositor compositor;
    // Only the width is given, so the height follows from the picture's shape: 64 * 32 / 64 = 32.
    const int half = compositor.addLayer(files().redPng, at(0, 0, 32));
    int w = 0, h = 0;
    compositor.drawnSize(half, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // With both sides given the shape is no longer kept, and the size must follow the new
    // placement without adding the layer again.
    compositor.setPlacement(half, at(0, 0, 100, 20));
    compositor.drawnSize(half, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 20);
    Canvas canvas(AV_PIX_FMT_BGRA, 160, 120, kBlack);
    compositor.compose(canvas.target(), 0);
    // x = 90 lies inside the new width of 100 but outside the former 32, so this also shows that
    // compose uses the changed placement.
    EXPECT_TRUE(near(canvas.at(90, 10), kRed, 2)) << text(canvas.at(90, 10));
    EXPECT_TRUE(near(canvas.at(90, 30), kBlack, 0));
    EXPECT_TRUE(near(canvas.at(110, 10), kBlack, 0));
}

TEST(LayerCompositor, TransparencyOfTheLayerAndOfThePicture) {
    ASSERT_FALSE(files().redPng.empty());
    LayerCompositor compositor;
    OverlayItemInfo halfGone = at(0, 0);
    halfGone.transparency = 50;
    compositor.addLayer(files().redPng, halfGone);
    compositor.addLayer(files().halfRedPng, at(100, 0));
    Canvas canvas(AV_PIX_FMT_BGRA, 160, 120, kBlue);
    compositor.compose(canvas.target(), 0);
    // Both routes to half opacity must blend alike: 50 percent of the layer, or alpha 128 of 255
    // in the picture, leaves about 128 red and 128 blue.
    EXPECT_TRUE(near(canvas.at(30, 30), Rgb{128, 0, 128}, 4)) << text(canvas.at(30, 30));
    EXPECT_TRUE(near(canvas.at(115, 15), Rgb{128, 0, 128}, 4)) << text(canvas.at(115, 15));
    // Fully transparent: nothing.
    halfGone.transparency = 100;
    // Relies on the first layer added having id 1. The second layer starts at x = 100 and does not
    // touch the pixel checked below.
    compositor.setPlacement(1, halfGone);
    Canvas clear(AV_PIX_FMT_BGRA, 160, 120, kBlue);
    compositor.compose(clear.target(), 0);
    EXPECT_TRUE(near(clear.at(30, 30), kBlue, 0));
}

// The window includes its start and excludes its end: 1000 and 1999 show the picture, 999 and 2000
// do not.
TEST(LayerCompositor, LayersShowOnlyInTheirWindow) {
    ASSERT_FALSE(files().redPng.empty());
    LayerCompositor compositor;
    OverlayItemInfo window = at(0, 0);
    window.startTimeMs = 1000;
    window.endTimeMs = 2000;
    compositor.addLayer(files().redPng, window);
    for (const auto& [ms, shown] : {std::pair{0, false}, {999, false}, {1000, true}, {1500, true},
                                   {1999, true}, {2000, false}, {9000, false}}) {
        // A new canvas for each time, since red left from an earlier step would hide a layer that
        // was not drawn.
        Canvas canvas(AV_PIX_FMT_YUV420P, 96, 96, kBlack);
        compositor.compose(canvas.target(), ms);
        EXPECT_EQ(near(canvas.at(30, 30), kRed, 24), shown) << ms;
    }
    // Open-ended window.
    window.endTimeMs = -1;
    compositor.setPlacement(1, window);
    Canvas late(AV_PIX_FMT_YUV420P, 96, 96, kBlack);
    compositor.compose(late.target(), 600000);
    EXPECT_TRUE(near(late.at(30, 30), kRed, 24));
}

// Two layers play the same file at different positions, so each needs its own place in it. At 1200
// the first is 1200 ms into the clip (blue), while the second, starting at 1000, is only 200 ms in
// (red).
TEST(LayerCompositor, VideoLayerFollowsTheClock) {
    ASSERT_FALSE(files().redPng.empty());
    LayerCompositor compositor;
    compositor.addLayer(files().redThenBlue, at(0, 0));
    OverlayItemInfo late = at(40, 0);
    late.startTimeMs = 1000;  // plays from its window's start
    compositor.addLayer(files().redThenBlue, late);
    // first is expected at (16, 16), in the middle of the layer at x 0 to 31; second at (56, 16),
    // in the middle of the one at x 40 to 71. Black stands for a window not yet open.
    struct Step {
        int ms;
        Rgb first, second;
    };
    // Forward, back (a seek), far ahead past the end (the last picture
    // stays), back to the start.
    for (const Step& s : {Step{200, kRed, kBlack}, Step{1200, kBlue, kRed},
                          Step{500, kRed, kBlack}, Step{2500, kBlue, kBlue},
                          Step{60000, kBlue, kBlue}, Step{0, kRed, kBlack}}) {
        Canvas canvas(AV_PIX_FMT_RGB24, 96, 32, kBlack);
        compositor.compose(canvas.target(), s.ms);
        EXPECT_TRUE(near(canvas.at(16, 16), s.first, 24)) << s.ms << text(canvas.at(16, 16));
        EXPECT_TRUE(near(canvas.at(56, 16), s.second, 24)) << s.ms << text(canvas.at(56, 16));
    }
    // The last compose was at 0, so this jumps forward into the blue second before the picture is
    // asked for.
    compositor.seek(1500);
    Canvas sought(AV_PIX_FMT_RGB24, 96, 32, kBlack);
    compositor.compose(sought.target(), 1500);
    EXPECT_TRUE(near(sought.at(16, 16), kBlue, 24));
}

TEST(LayerCompositor, TextLayerDrawsItsPictureOnlyInsideItsBox) {
    LayerCompositor compositor;
    // This constant takes the place of a file path and makes a text layer, which has nothing to
    // draw until setPicture gives it a picture.
    const int id = compositor.addLayer(AVBased::HTML_TEXT_LAYER_URL, at(20, 30));
    EXPECT_TRUE(compositor.isText(id));
    // Never composed onto: the reference that tells which pixels the text changed.
    Canvas before(AV_PIX_FMT_YUV420P, 320, 240, kBlack);
    Canvas canvas(AV_PIX_FMT_YUV420P, 320, 240, kBlack);
    // The canvas is not cleared before the next compose, so anything drawn outside the box here
    // would be caught by the scan below.
    compositor.compose(canvas.target(), 0);  // no picture yet: nothing
    const enginecomposite::RgbaPicture text = enginecomposite::DrawHtmlText(
        "<font size=\"32\" color=\"#FFFFFFFF\" face=\"DejaVu Sans\" fontstyle=\"bold \">"
        "Tarvo \xE4\xB8\xAD\xE6\x96\x87</font>");
    ASSERT_FALSE(text.empty());
    compositor.setPicture(id, text);
    int w = 0, h = 0;
    compositor.drawnSize(id, &w, &h);
    EXPECT_EQ(w, text.width);
    EXPECT_EQ(h, text.height);
    compositor.compose(canvas.target(), 0);
    int inside = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!canvas.differsAt(before, x, y, 8)) {
                continue;
            }
            // 4:2:0 chroma reaches at most one pixel past the box.
            ASSERT_TRUE(x >= 19 && x <= 20 + w && y >= 29 && y <= 30 + h)
                << "changed at " << x << "," << y << " box " << w << "x" << h;
            // Counts the box proper, without the one-pixel margin allowed above. The minimum after
            // the loop keeps the test from passing when nothing was drawn at all.
            inside += (x >= 20 && x < 20 + w && y >= 30 && y < 30 + h) ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 200);
    // An empty text draws nothing.
    compositor.setPicture(id, enginecomposite::DrawHtmlText(
                                  "<font size=\"32\" color=\"#FFFFFFFF\"></font>"));
    Canvas empty(AV_PIX_FMT_YUV420P, 320, 240, kBlack);
    compositor.compose(empty.target(), 0);
    // This point is 20 right of and 15 below the layer's corner, where the earlier text's picture
    // lay.
    EXPECT_TRUE(near(empty.at(40, 45), kBlack, 8));
}

TEST(LayerCompositor, FilesThatCannotBeShownAreRefusedWithTheReason) {
    ASSERT_FALSE(files().redPng.empty());
    const TestSupport::TempDir dir;
    const std::string text = dir.write("logo.png", "not a picture at all\n");
    const std::string empty = dir.write("empty.png", "");
    const std::string folder = dir.mkdir("folder.png");
    struct Case {
        std::string path;
        int code;
    };
    // A path that cannot be reached gives the system error, a folder or no path a bad parameter,
    // and a readable file without a picture a bad format. Several carry a .png name, so the name
    // alone must not decide.
    for (const Case& c : {Case{dir.file("gone.png"), ERR_SYSTEM_CALL}, Case{folder, ERR_BAD_PARAM},
                          Case{text, ERR_BAD_FORMAT}, Case{empty, ERR_BAD_FORMAT},
                          Case{files().tone, ERR_BAD_FORMAT}, Case{"", ERR_BAD_PARAM}}) {
        LayerCompositor compositor;
        std::string reason;
        int code = 0;
        try {
            compositor.addLayer(c.path, at(0, 0));
        } catch (const enginecommon::EngineError& e) {
            code = e.code();
            reason = e.what();
        }
        EXPECT_EQ(code, c.code) << c.path << ": " << reason;
        // An empty path would be found in any message, so the check would prove nothing for it.
        if (!c.path.empty()) {
            EXPECT_NE(reason.find(c.path), std::string::npos) << reason;
        }
        // A refused file must not leave a half-added layer behind.
        EXPECT_TRUE(compositor.empty());
    }
    // An unknown id.
    LayerCompositor compositor;
    EXPECT_EQ(failureCode([&] { compositor.removeLayer(7); }), ERR_BAD_INDEX);
    const int id = compositor.addLayer(files().redPng, at(0, 0));
    // The text test hands over an empty picture without an error, so what is refused here is
    // giving a picture to a layer made from a file.
    EXPECT_EQ(failureCode([&] { compositor.setPicture(id, {}); }), ERR_BAD_PARAM);
    compositor.removeLayer(id);
    EXPECT_TRUE(compositor.empty());
}

TEST(LayerMedia, StillPictureIsNotDecodedAgain) {
    ASSERT_FALSE(files().redPng.empty());
    LayerMedia media(files().redPng);
    EXPECT_EQ(media.width(), 64);
    // Read before the first pictureAt, so even that call must not change it. Going to 100000 and
    // back to 0 would make a video seek.
    const uint64_t version = media.version();
    media.pictureAt(0);
    media.pictureAt(100000);
    media.pictureAt(0);
    EXPECT_TRUE(media.still());
    EXPECT_EQ(media.version(), version);
}
