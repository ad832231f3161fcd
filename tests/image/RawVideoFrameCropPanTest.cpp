/*
 * Checks that cropping yields a view into the source frame: a moved data pointer and a smaller
 * size over the same memory and pitch. Margins are set first, as left, top, right and bottom, and
 * are applied by each later Crop call until they are set again. The sources are painted so that a
 * value tells its own position, which lets the tests compare a cropped pixel with the place it
 * came from. Packed, planar and bottom-up layouts are covered because each finds its first byte
 * differently.
 */
#include <memory>

#include <gtest/gtest.h>

#include "AVBased/image.h"
#include "TestFrames.h"

using namespace AVBased;
using namespace ImageTest;

namespace {

// The crop object is released through its interface; the tests never release the frames that Crop
// returns.
struct CropDeleter {
    void operator()(IRawVideoFrameCropPan* crop) const { crop->Release(); }
};
using CropPtr = std::unique_ptr<IRawVideoFrameCropPan, CropDeleter>;

// Stores the column in blue and the line in green, so a pixel still tells its origin after the
// crop. The casts keep the low byte only, so positions are unique up to 256 columns and lines.
void paintPositions(OwnedFrame& frame, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            setPixel(frame, x, y, Bgra{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77, 255});
        }
    }
}

}  // namespace

TEST(CropPan, RectangleInsideTheMargins) {
    CropPtr crop(CreateRawVideoFrameCropPan());
    ASSERT_NE(crop, nullptr);
    // On the 10 x 8 source this leaves 10 - 2 - 3 = 5 columns and 8 - 1 - 2 = 5 lines.
    ASSERT_TRUE(crop->SetMargins(2, 1, 3, 2));
    for (bool topDown : {true, false}) {
        OwnedFrame source(PIXEL_FORMAT_RGB32, 10, 8, topDown, 4);
        paintPositions(source, 10, 8);
        source->SetTimeStamp(70);
        IRawVideoFrame* cropped = crop->Crop(&source.frame());
        ASSERT_NE(cropped, nullptr) << GetTarvoException()->GetMessage();
        int width = 0;
        int height = 0;
        cropped->GetSize(&width, &height);
        EXPECT_EQ(width, 5);
        EXPECT_EQ(height, 5);
        EXPECT_EQ(cropped->GetPixelFormat(), PIXEL_FORMAT_RGB32);
        EXPECT_EQ(cropped->IsTopDown(), topDown);
        EXPECT_EQ(cropped->GetTimeStamp(), 70);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Bgra pixel = pixelAt(cropped, x, y);
                EXPECT_EQ(pixel.b, x + 2) << topDown;
                EXPECT_EQ(pixel.g, y + 1) << topDown;
            }
        }
        // It describes the source's memory rather than copying it.
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        uint8_t* data = cropped->GetPlane(0, &lineBytes, &pitch, &lines);
        EXPECT_EQ(pitch, 44);
        EXPECT_EQ(lineBytes, 20);
        EXPECT_EQ(lines, 5);
        const int firstMemoryLine = topDown ? 1 : 2;
        EXPECT_EQ(data, source.buffer(0).data() + firstMemoryLine * 44 + 8);
    }
}

TEST(CropPan, ChromaPlanesFollowTheLumaPlane) {
    CropPtr crop(CreateRawVideoFrameCropPan());
    // Luma keeps 16 - 4 - 2 = 10 by 12 - 2 - 4 = 6. Chroma has half the resolution both ways, so
    // its margins halve to 2 and 1 and it keeps 5 by 3.
    ASSERT_TRUE(crop->SetMargins(4, 2, 2, 4));
    OwnedFrame source(PIXEL_FORMAT_YUV420P, 16, 12, true);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The largest value is 11 * 16 + 15 = 191, so no two luma positions share a byte
            // value.
            source.at(0, x, y) = static_cast<uint8_t>(y * 16 + x);
        }
    }
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            source.at(1, x, y) = static_cast<uint8_t>(y * 8 + x);
            // The offset of 100 keeps this plane's values (100 to 147) apart from plane 1's (0 to
            // 47), so swapped chroma planes would show.
            source.at(2, x, y) = static_cast<uint8_t>(100 + y * 8 + x);
        }
    }
    IRawVideoFrame* cropped = crop->Crop(&source.frame());
    ASSERT_NE(cropped, nullptr);
    int width = 0;
    int height = 0;
    cropped->GetSize(&width, &height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 6);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    EXPECT_EQ(cropped->GetPlane(0, &lineBytes, &pitch, &lines)[0], 2 * 16 + 4);
    EXPECT_EQ(lineBytes, 10);
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(cropped->GetPlane(1, &lineBytes, &pitch, &lines)[0], 1 * 8 + 2);
    EXPECT_EQ(lineBytes, 5);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(cropped->GetPlane(2, &lineBytes, &pitch, &lines)[0], 100 + 1 * 8 + 2);

    // The crop feeds the converter like any frame.
    std::unique_ptr<IImageConverter, void (*)(IImageConverter*)> converter(
        CreateImageConverter(PIXEL_FORMAT_YUV444P), [](IImageConverter* c) { c->Release(); });
    IRawVideoFrame* full = converter->Convert(cropped);
    ASSERT_NE(full, nullptr) << GetTarvoException()->GetMessage();
    full->GetSize(&width, &height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 6);
}

// Packed 4:2:2 pixel pairs cannot be split: an odd left margin starts at
// the pair's first pixel.
TEST(CropPan, PackedPairsStayWhole) {
    CropPtr crop(CreateRawVideoFrameCropPan());
    // The width is still 8 - 3 - 1 = 4 pixels, or 8 bytes, but the start moves back from pixel 3
    // to pixel 2, the first of its pair, at byte 2 * 2 = 4.
    ASSERT_TRUE(crop->SetMargins(3, 0, 1, 0));
    OwnedFrame source(PIXEL_FORMAT_YUYV422, 8, 2, true);
    IRawVideoFrame* cropped = crop->Crop(&source.frame());
    ASSERT_NE(cropped, nullptr);
    int width = 0;
    cropped->GetSize(&width, nullptr);
    EXPECT_EQ(width, 4);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    EXPECT_EQ(cropped->GetPlane(0, &lineBytes, &pitch, &lines), source.buffer(0).data() + 4);
    EXPECT_EQ(lineBytes, 8);
}

TEST(CropPan, Failures) {
    CropPtr crop(CreateRawVideoFrameCropPan());
    // Clears what earlier calls may have left, so the code read next comes from SetMargins.
    GetTarvoException()->Clear();
    EXPECT_FALSE(crop->SetMargins(-1, 0, 0, 0));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_EQ(crop->Crop(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);

    OwnedFrame source(PIXEL_FORMAT_RGB32, 10, 8, true);
    // SetMargins does not know the frame, so 5 + 5 is accepted here; only Crop can see that it
    // uses up all 10 columns.
    ASSERT_TRUE(crop->SetMargins(5, 0, 5, 0));
    EXPECT_EQ(crop->Crop(&source.frame()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    // 4 + 5 = 9 exceeds the 8 lines, so the height would be negative rather than zero.
    ASSERT_TRUE(crop->SetMargins(0, 4, 0, 5));
    EXPECT_EQ(crop->Crop(&source.frame()), nullptr);
    // Zero margins are valid and keep the whole frame. The final check also shows that the error
    // code is back at 0 after the refusals, without a call to Clear.
    ASSERT_TRUE(crop->SetMargins(0, 0, 0, 0));
    IRawVideoFrame* whole = crop->Crop(&source.frame());
    ASSERT_NE(whole, nullptr);
    int width = 0;
    int height = 0;
    whole->GetSize(&width, &height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);
}
