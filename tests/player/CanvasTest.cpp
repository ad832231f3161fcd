// The video driver's canvas: frames drawn from planes whose lines are
// padded (pitch beyond the picture's bytes), stored upside down or in YUV,
// scaled and clipped; rectangles blended by their alpha; dashed lines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Canvas.h"
#include "VideoFrame.h"

using lumeran::Canvas;
using lumeran::PixelRect;

namespace {

using Pixel = std::array<uint8_t, 4>;  // blue, green, red, alpha

Pixel at(const Canvas& canvas, int x, int y) {
    const uint8_t* p = canvas.pixels() + y * canvas.pitch() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

constexpr Pixel kBlack = {0, 0, 0, 255};

// A 4x2 BGRA picture with a distinct colour per pixel, its lines padded
// with bytes that must never show.
struct PaddedPicture {
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 2;
    static constexpr int kPitch = kWidth * 4 + 12;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPitch * kHeight, 0xEE);

    PaddedPicture() {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Pixel p = colour(x, y);
                std::memcpy(&bytes[y * kPitch + x * 4], p.data(), 4);
            }
        }
    }
    static Pixel colour(int x, int y) {
        return {static_cast<uint8_t>(10 + 60 * x), static_cast<uint8_t>(200 - 90 * y),
                static_cast<uint8_t>(30 * x + 100 * y), 255};
    }
    enginecommon::VideoFrame frame(bool topDown) {
        enginecommon::VideoFrame::Plane plane;
        // A bottom-up frame keeps its last line first in memory.
        plane.data = bytes.data();
        plane.lineBytes = kWidth * 4;
        plane.pitch = kPitch;
        plane.lines = kHeight;
        if (!topDown) {
            std::vector<uint8_t> flipped(bytes.size());
            for (int y = 0; y < kHeight; ++y) {
                std::memcpy(&flipped[y * kPitch], &bytes[(kHeight - 1 - y) * kPitch], kPitch);
            }
            bytes = flipped;
            plane.data = bytes.data();
        }
        return enginecommon::VideoFrame(AVBased::PIXEL_FORMAT_RGB32, kWidth, kHeight, topDown,
                                        {plane});
    }
};

}  // namespace

TEST(Canvas, DrawsPaddedLinesAsTheyAreAndNothingElse) {
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        PaddedPicture picture;
        enginecommon::VideoFrame frame = picture.frame(topDown);
        Canvas canvas;
        canvas.reset(8, 4);
        ASSERT_TRUE(canvas.drawFrame(&frame, PixelRect{2, 1, 6, 3}));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
                EXPECT_EQ(at(canvas, x, y), inside ? PaddedPicture::colour(x - 2, y - 1) : kBlack)
                    << x << "," << y;
            }
        }
    }
}

TEST(Canvas, ScalesYuvWithPaddedPlanes) {
    // 8x8 YUV 4:2:0: the left half red, the right half blue, every plane's
    // lines padded with bytes of another colour.
    constexpr int kSize = 8;
    constexpr int kLumaPitch = 16;
    constexpr int kChromaPitch = 12;
    std::vector<uint8_t> luma(kLumaPitch * kSize, 255);
    std::vector<uint8_t> blueDifference(kChromaPitch * kSize / 2, 0);
    std::vector<uint8_t> redDifference(kChromaPitch * kSize / 2, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            luma[y * kLumaPitch + x] = x < kSize / 2 ? 81 : 41;
        }
    }
    for (int y = 0; y < kSize / 2; ++y) {
        for (int x = 0; x < kSize / 2; ++x) {
            blueDifference[y * kChromaPitch + x] = x < kSize / 4 ? 90 : 240;
            redDifference[y * kChromaPitch + x] = x < kSize / 4 ? 240 : 110;
        }
    }
    std::vector<enginecommon::VideoFrame::Plane> planes = {
        {luma.data(), kSize, kLumaPitch, kSize},
        {blueDifference.data(), kSize / 2, kChromaPitch, kSize / 2},
        {redDifference.data(), kSize / 2, kChromaPitch, kSize / 2}};
    enginecommon::VideoFrame frame(AVBased::PIXEL_FORMAT_YUV420P, kSize, kSize, true, planes);
    Canvas canvas;
    canvas.reset(32, 16);
    // Twice as large, and partly past the canvas's right edge.
    ASSERT_TRUE(canvas.drawFrame(&frame, PixelRect{20, 0, 36, 16}));
    const Pixel red = at(canvas, 21, 8);
    const Pixel blue = at(canvas, 31, 8);
    EXPECT_GT(red[2], 230);
    EXPECT_LT(red[1], 30);
    EXPECT_LT(red[0], 30);
    EXPECT_GT(blue[0], 230);
    EXPECT_LT(blue[1], 30);
    EXPECT_LT(blue[2], 30);
    EXPECT_EQ(at(canvas, 19, 8), kBlack);
    // Wholly outside: nothing to draw.
    EXPECT_FALSE(canvas.drawFrame(&frame, PixelRect{40, 0, 48, 8}));
}

TEST(Canvas, FillBlendsByAlphaAndClips) {
    Canvas canvas;
    canvas.reset(4, 4);
    canvas.fill(PixelRect{-10, -10, 10, 10}, AVBased::ColorRGBA{255, 255, 255, 255});
    canvas.fill(PixelRect{0, 0, 2, 4}, AVBased::ColorRGBA{0, 0, 0, 150});
    EXPECT_EQ(at(canvas, 0, 0), (Pixel{105, 105, 105, 255}));
    EXPECT_EQ(at(canvas, 2, 0), (Pixel{255, 255, 255, 255}));
    canvas.fill(PixelRect{3, 3, 1, 1}, AVBased::ColorRGBA{255, 0, 0, 255});  // empty
    EXPECT_EQ(at(canvas, 2, 2), (Pixel{255, 255, 255, 255}));
}

TEST(Canvas, LinesFollowTheirDashPatternAndWidth) {
    Canvas canvas;
    canvas.reset(20, 6);
    const AVBased::ColorRGBA green{0, 255, 0, 255};
    canvas.line(0, 1, 15, 1, green, 0x3333, 1);
    // 0x3333: two pixels on, two off, from the line's start.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(at(canvas, x, 1)[1], (x % 4) < 2 ? 255 : 0) << x;
    }
    EXPECT_EQ(at(canvas, 16, 1), kBlack);
    EXPECT_EQ(at(canvas, 0, 0), kBlack);
    EXPECT_EQ(at(canvas, 0, 2), kBlack);
    // Two pixels wide and solid; vertical lines widen sideways.
    canvas.line(18, 0, 18, 5, green, 0xFFFF, 2);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(at(canvas, 18, y)[1], 255);
        EXPECT_EQ(at(canvas, 19, y)[1], 255);
        EXPECT_EQ(at(canvas, 17, y), kBlack);
    }
    // Far outside: nothing drawn, and no endless walk either.
    canvas.line(-1e9, -5, 1e9, -5, green, 0xFFFF, 1);
}
