#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "AVBased/image.h"
#include "TestFrames.h"

using namespace AVBased;
using namespace ImageTest;

namespace {

// Hands the object back through its own Release rather than delete, also when a failed ASSERT
// leaves the test early.
struct DeinterlaceDeleter {
    void operator()(IImageDeinterlace* deinterlace) const { deinterlace->Release(); }
};
using DeinterlacePtr = std::unique_ptr<IImageDeinterlace, DeinterlaceDeleter>;

// Even picture lines white, odd lines dark: a picture cut from two fields
// of a moving scene looks like this.
void paintComb(OwnedFrame& frame, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t level = (y % 2 == 0) ? 240 : 20;
        for (int x = 0; x < width; ++x) {
            setPixel(frame, x, y, Bgra{level, level, level, 255});
        }
    }
}

// The largest brightness step between neighbouring lines in the middle of
// the picture.
int combing(IRawVideoFrame* frame, int width, int height) {
    int worst = 0;
    for (int y = 1; y + 1 < height; ++y) {
        // Green alone is enough for the comb, because paintComb writes the same level to blue,
        // green and red.
        worst = std::max(
            worst, std::abs(pixelAt(frame, width / 2, y).g - pixelAt(frame, width / 2, y + 1).g));
    }
    return worst;
}

}  // namespace

TEST(ImageDeinterlace, RemovesCombingAndKeepsTheSize) {
    DeinterlacePtr deinterlace(CreateImageDeinterlace());
    ASSERT_NE(deinterlace, nullptr);
    for (bool topDown : {true, false}) {
        OwnedFrame combed(PIXEL_FORMAT_RGB32, 32, 16, topDown);
        paintComb(combed, 32, 16);
        combed->SetTimeStamp(1200);
        // The painted levels differ by 240 - 20 = 220. Checking this first proves that the comb is
        // there, so the limit of 40 below cannot be met by a picture that was flat from the start.
        ASSERT_EQ(combing(&combed.frame(), 32, 16), 220);
        IRawVideoFrame* result = deinterlace->Deinterlace(&combed.frame());
        ASSERT_NE(result, nullptr) << GetTarvoException()->GetMessage();
        EXPECT_EQ(result->GetPixelFormat(), PIXEL_FORMAT_RGB32);
        int width = 0;
        int height = 0;
        result->GetSize(&width, &height);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 16);
        EXPECT_EQ(result->GetTimeStamp(), 1200);
        EXPECT_LT(combing(result, 32, 16), 40) << topDown;
        // The kept field is the top one: line 0 stays white.
        EXPECT_NEAR(pixelAt(result, 16, 0).g, 240, 4) << topDown;
        // The given frame is untouched.
        EXPECT_EQ(combing(&combed.frame(), 32, 16), 220);
    }
}

TEST(ImageDeinterlace, FlatPictureStaysAsItIs) {
    DeinterlacePtr deinterlace(CreateImageDeinterlace());
    OwnedFrame flat(PIXEL_FORMAT_RGB32, 16, 8, true);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            setPixel(flat, x, y, Bgra{30, 120, 200, 255});
        }
    }
    IRawVideoFrame* result = deinterlace->Deinterlace(&flat.frame());
    ASSERT_NE(result, nullptr);
    for (int y = 0; y < 8; ++y) {
        const Bgra pixel = pixelAt(result, 7, y);
        EXPECT_NEAR(pixel.b, 30, 2);
        EXPECT_NEAR(pixel.g, 120, 2);
        EXPECT_NEAR(pixel.r, 200, 2);
    }
}

TEST(ImageDeinterlace, InPlaceOnPlanarYuv) {
    DeinterlacePtr deinterlace(CreateImageDeinterlace());
    // The second, larger size reuses the same object, so nothing sized for 16 x 16 may be carried
    // over to 24 x 24.
    for (int size : {16, 24}) {
        OwnedFrame combed(PIXEL_FORMAT_YUV420P, size, size, true, 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                combed.at(0, x, y) = (y % 2 == 0) ? 200 : 30;
            }
        }
        // 128 is neutral chroma, which leaves a grey picture where only the luma plane carries the
        // comb.
        std::fill(combed.buffer(1).begin(), combed.buffer(1).end(), 128);
        std::fill(combed.buffer(2).begin(), combed.buffer(2).end(), 128);
        ASSERT_TRUE(deinterlace->DeinterlaceInPlace(&combed.frame()))
            << GetTarvoException()->GetMessage();
        for (int y = 1; y + 1 < size; ++y) {
            EXPECT_LT(std::abs(combed.at(0, 8, y) - combed.at(0, 8, y + 1)), 30) << y;
        }
        EXPECT_NEAR(combed.at(0, 8, 0), 200, 4);
        // The padding after each line is not written.
        EXPECT_EQ(combed.at(0, size + 2, 1), 0);
    }
}

TEST(ImageDeinterlace, Failures) {
    DeinterlacePtr deinterlace(CreateImageDeinterlace());
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);
    EXPECT_EQ(deinterlace->Deinterlace(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    EXPECT_FALSE(deinterlace->DeinterlaceInPlace(nullptr));
    // Built without OwnedFrame, which would attach buffers: the frame has a size and a format, but
    // its planes were given no memory.
    AVBased::CRawVideoFrame noPlanes(false, PIXEL_FORMAT_RGB32, 4, 4, true);
    EXPECT_EQ(deinterlace->Deinterlace(&noPlanes), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    // This frame does have memory, so the refusal concerns its pixel format and the code is
    // ERR_BAD_PARAM instead of ERR_BAD_POINTER.
    OwnedFrame palette(PIXEL_FORMAT_PAL8, 4, 4, true);
    EXPECT_EQ(deinterlace->Deinterlace(&palette.frame()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    // A failure leaves the object usable.
    OwnedFrame good(PIXEL_FORMAT_RGB32, 8, 4, true);
    EXPECT_NE(deinterlace->Deinterlace(&good.frame()), nullptr);
}
