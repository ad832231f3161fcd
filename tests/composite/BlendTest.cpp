// Layer pictures drawn over video pictures of every format the blender
// takes: in place, in the picture's colours, nothing outside the layer.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "Canvas.h"
#include "EngineError.h"
#include "TarvoErrors.h"

using enginecomposite::PictureBlender;

namespace {

// Checks the blender by painting solid squares onto one-colour canvases and reading single pixels
// back. Drawing goes through the view that Canvas::target() returns, and Canvas::at() then
// converts the frame to RGB, so the same expected colours serve planar and packed formats. The
// matrix test reads the luma plane directly instead, because that conversion is not told which
// matrix a picture uses. The last test expects refusals by error code and looks up the formats of
// the table below in the blender's own list.
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kBlack{0, 0, 0};

struct FormatCase {
    AVPixelFormat format;
    bool grey;
    // Largest difference allowed in each RGB channel. The YUV and grey rows allow 12, since their
    // colours are rounded on the way into the format and back; the packed RGB rows allow 0, so an
    // opaque layer has to land exactly.
    int tolerance;  // of the colours read back
};

const FormatCase kFormats[] = {
    {AV_PIX_FMT_YUV420P, false, 12}, {AV_PIX_FMT_YUVJ420P, false, 12},
    {AV_PIX_FMT_YUV422P, false, 12}, {AV_PIX_FMT_YUV444P, false, 12},
    {AV_PIX_FMT_YUVA420P, false, 12}, {AV_PIX_FMT_YUV410P, false, 12},
    {AV_PIX_FMT_GRAY8, true, 12},     {AV_PIX_FMT_BGRA, false, 0},
    {AV_PIX_FMT_RGBA, false, 0},      {AV_PIX_FMT_RGB24, false, 0},
    {AV_PIX_FMT_BGR0, false, 0},
};

const char* name(AVPixelFormat format) {
    return av_get_pix_fmt_name(format);
}

}  // namespace

TEST(PictureBlend, RedSquareAtItsPlaceOnEveryFormat) {
    for (const FormatCase& c : kFormats) {
        Canvas canvas(c.format, 160, 120, kBlack);
        const Canvas untouched(c.format, 160, 120, kBlack);
        PictureBlender blender;
        blender.blend(canvas.target(), solidPicture(64, 64, kRed), 1, 10, 10, 255);
        const Rgb inside = canvas.at(40, 40);
        if (c.grey) {
            // Grey keeps luma alone: pure red gives 0.299 * 255, about 76.
            EXPECT_NEAR(inside.r, 76, c.tolerance) << name(c.format);
        } else {
            EXPECT_TRUE(near(inside, kRed, c.tolerance)) << name(c.format) << text(inside);
        }
        // The corners of the square, and nothing around it.
        for (const auto& [x, y] : {std::pair{10, 10}, {73, 10}, {10, 73}, {73, 73}}) {
            // 64 pixels starting at 10 end at 73. A corner may share its chroma sample with black
            // neighbours, so it has to differ by more than 40 in some channel, but need not be
            // pure red.
            EXPECT_TRUE(canvas.differsAt(untouched, x, y, 40)) << name(c.format) << x << "," << y;
        }
        // Beside it: the next pixel, or the next chroma sample of a
        // subsampled picture (whose colour is shared by its block).
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(c.format);
        // The larger block side serves both directions. In YUV410P a chroma sample covers 4x4
        // pixels, so m is 4 and the probes sit at 6 and 77, in the blocks next to those holding 10
        // (8 to 11) and 73 (72 to 75).
        const int m = c.grey ? 1 : std::max(1 << desc->log2_chroma_w, 1 << desc->log2_chroma_h);
        const int before = 10 - m;
        const int after = 73 + m;
        for (const auto& [x, y] :
             {std::pair{100, 100}, {before, 40}, {40, before}, {after, 40}, {40, after}}) {
            EXPECT_TRUE(near(canvas.at(x, y), kBlack, c.tolerance))
                << name(c.format) << " at " << x << "," << y << text(canvas.at(x, y));
        }
    }
}

TEST(PictureBlend, HalfTransparencyMixesTheColours) {
    for (const FormatCase& c : kFormats) {
        if (c.grey) {
            continue;
        }
        // By the layer's opacity, and by the picture's own alpha.
        for (const auto& [opacity, alpha] : {std::pair{128, 255}, {255, 128}}) {
            Canvas canvas(c.format, 96, 96, kBlue);
            PictureBlender().blend(canvas.target(), solidPicture(32, 32, kRed, alpha), 1, 32, 32,
                                   opacity);
            const Rgb mixed = canvas.at(48, 48);
            // Red becomes 255 * 128 / 255 = 128 and blue keeps the other 127. The extra 6 leaves
            // room for rounding in the formats whose own tolerance is 0.
            EXPECT_TRUE(near(mixed, Rgb{128, 0, 128}, c.tolerance + 6))
                << name(c.format) << " opacity " << opacity << " alpha " << alpha
                << text(mixed);
            EXPECT_TRUE(near(canvas.at(10, 10), kBlue, c.tolerance)) << name(c.format);
        }
    }
}

TEST(PictureBlend, PicturesPartlyOutsideAreCut) {
    Canvas canvas(AV_PIX_FMT_YUV420P, 64, 48, kBlack);
    PictureBlender blender;
    blender.blend(canvas.target(), solidPicture(40, 40, kRed), 1, -20, -20, 255);
    // The first picture keeps columns and rows 0 to 19, this one columns 50 to 63 and rows 30 to
    // 47. The point (30, 24) lies in neither.
    blender.blend(canvas.target(), solidPicture(40, 40, kRed), 1, 50, 30, 255);
    EXPECT_TRUE(near(canvas.at(5, 5), kRed, 12));
    EXPECT_TRUE(near(canvas.at(60, 45), kRed, 12));
    EXPECT_TRUE(near(canvas.at(30, 24), kBlack, 12));
    // Entirely outside: nothing at all.
    Canvas far(AV_PIX_FMT_BGRA, 64, 48, kBlack);
    // Both pictures only just miss: column 64 is the first past the right edge, and 8 pixels from
    // -8 end at -1.
    blender.blend(far.target(), solidPicture(8, 8, kRed), 1, 64, 0, 255);
    blender.blend(far.target(), solidPicture(8, 8, kRed), 1, -8, -8, 255);
    for (int y = 0; y < 48; y += 3) {
        for (int x = 0; x < 64; x += 3) {
            ASSERT_TRUE(near(far.at(x, y), kBlack, 0)) << x << "," << y;
        }
    }
}

TEST(PictureBlend, YuvColoursFollowThePicturesMatrix) {
    // Red in BT.709 has another luma than in BT.601: the blender writes the
    // picture's own.
    Canvas bt601(AV_PIX_FMT_YUV444P, 16, 16, kBlack);
    Canvas bt709(AV_PIX_FMT_YUV444P, 16, 16, kBlack);
    enginecomposite::TargetPicture t601 = bt601.target();
    enginecomposite::TargetPicture t709 = bt709.target();
    t709.colorSpace = AVCOL_SPC_BT709;
    PictureBlender().blend(t601, solidPicture(16, 16, kRed), 1, 0, 0, 255);
    PictureBlender().blend(t709, solidPicture(16, 16, kRed), 1, 0, 0, 255);
    // Limited-range luma of red is 16 + 219 * 0.299, about 81, in BT.601 and 16 + 219 * 0.2126,
    // about 63, in BT.709.
    EXPECT_NEAR(t601.data[0][0], 81, 1);
    EXPECT_NEAR(t709.data[0][0], 63, 1);
}

TEST(PictureBlend, FormatsWithoutRuleAreRefused) {
    for (const AVPixelFormat format :
         {AV_PIX_FMT_NV12, AV_PIX_FMT_YUYV422, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_PAL8,
          AV_PIX_FMT_GBRP, AV_PIX_FMT_RGB565LE}) {
        EXPECT_FALSE(enginecomposite::CanBlendOnto(format)) << name(format);
        enginecomposite::TargetPicture t;
        // No planes are assigned here, so the format alone has to cause the refusal, before any
        // pixel is touched.
        t.avFormat = format;
        t.width = t.height = 16;
        // Stays 0 when nothing is thrown, so a format that is accepted fails the comparison below.
        int code = 0;
        try {
            PictureBlender().blend(t, solidPicture(4, 4, kRed), 1, 0, 0, 255);
        } catch (const enginecommon::EngineError& e) {
            code = e.code();
        }
        EXPECT_EQ(code, ERR_BAD_PARAM) << name(format);
    }
    const auto& formats = enginecomposite::BlendFormats();
    for (const FormatCase& c : kFormats) {
        EXPECT_NE(std::find(formats.begin(), formats.end(), c.format), formats.end())
            << name(c.format);
    }
}
