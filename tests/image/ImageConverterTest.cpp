/*
 * Runs frames through image converters and checks pixels, sizes, attributes and error codes. Tests
 * mostly paint a source frame, convert it, often bring the result back to 32-bit RGB, and probe
 * pixels within a tolerance, since YUV conversion and scaling round values. A frame returned by
 * Convert belongs to its converter, so the converter must outlive each use of it, and only clones
 * are released by the test. Failures are read from the shared error object, which a successful
 * creation clears.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AVBased/image.h"
#include "TestFrames.h"

using namespace AVBased;
using namespace ImageTest;

namespace {

// Converters are given back through Release, not delete; unique_ptr skips this call for a null
// pointer, so a failed creation needs no special handling.
struct ConverterDeleter {
    void operator()(IImageConverter* converter) const { converter->Release(); }
};
using ConverterPtr = std::unique_ptr<IImageConverter, ConverterDeleter>;

// A width or height of 0 keeps the source's own measure. The check is EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value; the caller still receives the
// null pointer.
ConverterPtr converterTo(int format, int width = 0, int height = 0) {
    ConverterPtr converter(CreateImageConverterEx(format, width, height, 0));
    EXPECT_NE(converter, nullptr) << GetTarvoException()->GetMessage();
    return converter;
}

// Alpha is left out, because many of the formats tested in between carry none and cannot bring it
// back.
void expectNear(Bgra actual, Bgra expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
}

// Probes the middle of each bar of a 32-bit RGB frame.
void expectBars(IRawVideoFrame* frame, int tolerance, const std::string& what) {
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    // The picture is taken as eight equal vertical bars, so widths should be multiples of 8 and
    // wide enough to leave a middle clear of the edges.
    const int barWidth = width / 8;
    for (int bar = 0; bar < 8; ++bar) {
        // The first and last lines are probed too, so a conversion that stops short of either end
        // of the picture shows up.
        for (int y : {0, height / 2, height - 1}) {
            // The middle of a bar stays clear of its edges, where chroma subsampling and scaling
            // mix neighbours. At width 128 a bar is 16 pixels wide, so bar 3 is read at x = 3 * 16
            // + 8 = 56.
            expectNear(pixelAt(frame, bar * barWidth + barWidth / 2, y), colourBars()[bar],
                       tolerance,
                       what + " bar " + std::to_string(bar) + " line " + std::to_string(y));
        }
    }
}

// Reads one byte of a plane, with y counted from the top of the picture whichever way the lines
// are stored. In a bottom-up plane of 16 lines, y = 8 is row 16 - 1 - 8 = 7. The line count is the
// plane's own, so x and y for a subsampled chroma plane must be given in that plane's smaller
// measure.
int planeByte(IRawVideoFrame* frame, int plane, int x, int y) {
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const uint8_t* data = frame->GetPlane(plane, &lineBytes, &pitch, &lines);
    const int row = frame->IsTopDown() ? y : lines - 1 - y;
    return data[row * pitch + x];
}

}  // namespace

// The colour bars survive a trip through 4:2:0 YUV (and its byte levels are
// the studio-range ones).
TEST(ImageConverter, ColourBarsThroughYuvAndBack) {
    OwnedFrame bars(PIXEL_FORMAT_RGB32, 128, 16, false);
    paintBars(bars);
    ConverterPtr toYuv = converterTo(PIXEL_FORMAT_YUV420P);
    IRawVideoFrame* yuv = toYuv->Convert(&bars.frame());
    ASSERT_NE(yuv, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(yuv->GetPixelFormat(), PIXEL_FORMAT_YUV420P);
    EXPECT_EQ(yuv->GetPlaneCount(), 3);
    int width = 0;
    int height = 0;
    yuv->GetSize(&width, &height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 16);
    EXPECT_NEAR(planeByte(yuv, 0, 8, 8), 235, 2);          // white
    EXPECT_NEAR(planeByte(yuv, 0, 7 * 16 + 8, 8), 16, 2);  // black
    EXPECT_NEAR(planeByte(yuv, 1, 4, 4), 128, 2);          // white has no colour
    EXPECT_NEAR(planeByte(yuv, 2, 5 * 8 + 4, 4), 240, 3);  // red: V at its top

    ConverterPtr toRgb = converterTo(PIXEL_FORMAT_RGB32);
    IRawVideoFrame* back = toRgb->Convert(yuv);
    ASSERT_NE(back, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(back->GetPixelFormat(), PIXEL_FORMAT_RGB32);
    expectBars(back, 6, "yuv420p round trip");
}

TEST(ImageConverter, EveryPackedAndPlanarFormatRoundTrips) {
    OwnedFrame bars(PIXEL_FORMAT_RGB32, 64, 8, true);
    paintBars(bars);
    // One converter takes every format back to RGB, so it must also cope with a source format that
    // changes from call to call.
    ConverterPtr toRgb = converterTo(PIXEL_FORMAT_RGB32);
    for (int format :
         {PIXEL_FORMAT_YUYV422, PIXEL_FORMAT_UYVY422, PIXEL_FORMAT_RGB24, PIXEL_FORMAT_BGR24,
          PIXEL_FORMAT_YUV422P, PIXEL_FORMAT_YUV444P, PIXEL_FORMAT_YUVJ420P, PIXEL_FORMAT_YUVJ444P,
          PIXEL_FORMAT_ARGB, PIXEL_FORMAT_RGBA, PIXEL_FORMAT_ABGR, PIXEL_FORMAT_YV12,
          PIXEL_FORMAT_YV16, PIXEL_FORMAT_YUVA420P, PIXEL_FORMAT_RGB48LE, PIXEL_FORMAT_YUV440P,
          PIXEL_FORMAT_YUVA444P}) {
        ConverterPtr there = converterTo(format);
        ASSERT_NE(there, nullptr) << format;
        IRawVideoFrame* converted = there->Convert(&bars.frame());
        ASSERT_NE(converted, nullptr) << format << ": " << GetTarvoException()->GetMessage();
        EXPECT_EQ(converted->GetPixelFormat(), format);
        // The intermediate frame belongs to the converter made in this pass of the loop, so it has
        // to be read back before that converter goes out of scope.
        IRawVideoFrame* back = toRgb->Convert(converted);
        ASSERT_NE(back, nullptr) << format << ": " << GetTarvoException()->GetMessage();
        expectBars(back, 8, "format " + std::to_string(format));
    }
}

// YV12 keeps V before U; read as YUV 4:2:0 it would swap red and blue.
TEST(ImageConverter, Yv12ChromaOrder) {
    OwnedFrame yv12(PIXEL_FORMAT_YV12, 16, 4, true);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            yv12.at(0, x, y) = 81;  // pure red in studio range: Y 81, U 90, V 240
        }
    }
    // With 4:2:0 sampling a 16x4 picture has 8x2 chroma planes.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            yv12.at(1, x, y) = 240;  // V
            yv12.at(2, x, y) = 90;   // U
        }
    }
    ConverterPtr toRgb = converterTo(PIXEL_FORMAT_RGB32);
    IRawVideoFrame* rgb = toRgb->Convert(&yv12.frame());
    ASSERT_NE(rgb, nullptr);
    expectNear(pixelAt(rgb, 8, 2), Bgra{0, 0, 255, 255}, 6, "yv12 red");
}

// Full-range YUV: byte 235 is a light grey, where studio range makes it white.
TEST(ImageConverter, FullRangeLevels) {
    for (int format : {PIXEL_FORMAT_YUVJ420P, PIXEL_FORMAT_YUV420P}) {
        OwnedFrame grey(format, 8, 4, true);
        std::fill(grey.buffer(0).begin(), grey.buffer(0).end(), 235);
        std::fill(grey.buffer(1).begin(), grey.buffer(1).end(), 128);
        std::fill(grey.buffer(2).begin(), grey.buffer(2).end(), 128);
        ConverterPtr toRgb = converterTo(PIXEL_FORMAT_RGB32);
        IRawVideoFrame* rgb = toRgb->Convert(&grey.frame());
        ASSERT_NE(rgb, nullptr);
        // Studio range stretches 16..235 to 0..255, so 235 becomes (235 - 16) * 255 / 219 = 255;
        // full range leaves it at 235.
        const int expected = format == PIXEL_FORMAT_YUVJ420P ? 235 : 255;
        EXPECT_NEAR(pixelAt(rgb, 4, 2).g, expected, 2) << format;
    }
}

TEST(ImageConverter, ScalesToTheAskedSize) {
    OwnedFrame bars(PIXEL_FORMAT_RGB32, 128, 32, true);
    paintBars(bars);
    struct Case {
        int width;
        int height;
        int expectedWidth;
        int expectedHeight;
    };
    // Each zero is resolved on its own, without keeping the aspect ratio: 32x0 from a 128x32
    // source gives 32x32, not 32x8.
    for (const Case& c : {Case{64, 16, 64, 16}, Case{256, 48, 256, 48}, Case{0, 0, 128, 32},
                          Case{0, 8, 128, 8}, Case{32, 0, 32, 32}}) {
        ConverterPtr scaler = converterTo(PIXEL_FORMAT_RGB32, c.width, c.height);
        IRawVideoFrame* scaled = scaler->Convert(&bars.frame());
        ASSERT_NE(scaled, nullptr);
        int width = 0;
        int height = 0;
        scaled->GetSize(&width, &height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        expectBars(scaled, 10, "scaled to " + std::to_string(width) + "x" + std::to_string(height));
    }
}

// Bottom-up frames come out the right way up; cuts limit the picture.
TEST(ImageConverter, LineOrderAndCuts) {
    OwnedFrame source(PIXEL_FORMAT_RGB32, 8, 6, false, 8);
    // Blue encodes the column and green the line, so any pixel read later tells where it came
    // from. The largest values, 7 * 30 = 210 and 5 * 40 = 200, still fit a byte.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            setPixel(source, x, y,
                     Bgra{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 40), 10, 255});
        }
    }
    ConverterPtr copy = converterTo(PIXEL_FORMAT_RGB32);
    IRawVideoFrame* same = copy->Convert(&source.frame());
    ASSERT_NE(same, nullptr);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(pixelAt(same, 3, y).g, y * 40) << y;
    }
    // The cut takes 2 columns and 1 line off the 8x6 picture, leaving 6x5. It is set between two
    // calls on the same converter, which must follow the new size.
    ASSERT_TRUE(source->SetCut(2, 1));
    IRawVideoFrame* cut = copy->Convert(&source.frame());
    ASSERT_NE(cut, nullptr);
    int width = 0;
    int height = 0;
    cut->GetSize(&width, &height);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(pixelAt(cut, 5, 4).b, 150);
    EXPECT_EQ(pixelAt(cut, 5, 4).g, 160);
}

// The result holds its own picture and its attributes come from the frame.
TEST(ImageConverter, ResultIsAnOwnCopy) {
    OwnedFrame source(PIXEL_FORMAT_RGB32, 4, 4, true);
    setPixel(source, 1, 1, Bgra{1, 2, 3, 4});
    source->SetTimeStamp(480);
    source->SetFlagY(true);
    ConverterPtr converter(CreateImageConverter(PIXEL_FORMAT_RGB32));
    ASSERT_NE(converter, nullptr);
    IRawVideoFrame* result = converter->Convert(&source.frame());
    ASSERT_NE(result, nullptr);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    EXPECT_NE(result->GetPlane(0, &lineBytes, &pitch, &lines), source.buffer(0).data());
    // Repainting the source after the conversion must not reach the result; a result sharing the
    // source's memory would read 9 here.
    setPixel(source, 1, 1, Bgra{9, 9, 9, 9});
    EXPECT_EQ(pixelAt(result, 1, 1).b, 1);
    EXPECT_EQ(pixelAt(result, 1, 1).a, 4);
    EXPECT_EQ(result->GetTimeStamp(), 480);
    EXPECT_TRUE(result->GetFlagY());
    EXPECT_TRUE(result->IsTopDown());
    result->Release();  // the converter's frame: Release leaves it alive
    EXPECT_EQ(pixelAt(result, 1, 1).b, 1);

    IRawVideoFrame* clone = result->Clone();
    ASSERT_NE(clone, nullptr);
    // The source now holds 9s, and converting it again may overwrite the converter's frame. The
    // clone must keep the old picture and time stamp, and being the caller's own it needs its
    // Release.
    ASSERT_NE(converter->Convert(&source.frame()), nullptr);
    EXPECT_EQ(pixelAt(clone, 1, 1).b, 1);
    EXPECT_EQ(clone->GetTimeStamp(), 480);
    clone->Release();
}

// An odd-sized 4:2:0 frame whose chroma planes were rounded down is read
// within what its planes hold.
TEST(ImageConverter, OddSizedYuvStaysInsideItsPlanes) {
    // Chroma rounded down to 50x25 covers only 100x50 pixels, so the result loses the odd column
    // and line instead of reading past the planes.
    OwnedFrame odd(PIXEL_FORMAT_YUV420P, 101, 51, true);
    std::fill(odd.buffer(0).begin(), odd.buffer(0).end(), 200);
    std::fill(odd.buffer(1).begin(), odd.buffer(1).end(), 128);
    std::fill(odd.buffer(2).begin(), odd.buffer(2).end(), 128);
    ConverterPtr toRgb = converterTo(PIXEL_FORMAT_RGB32);
    IRawVideoFrame* rgb = toRgb->Convert(&odd.frame());
    ASSERT_NE(rgb, nullptr) << GetTarvoException()->GetMessage();
    int width = 0;
    int height = 0;
    rgb->GetSize(&width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
    // The last pixel is probed, where an overrun would show first. Luma 200 in studio range gives
    // (200 - 16) * 255 / 219, about 214, which is within the tolerance.
    EXPECT_NEAR(pixelAt(rgb, 99, 49).g, 215, 3);
}

TEST(ImageConverter, Failures) {
    // Starting from an empty error object ensures the code checked next was set by the refused
    // creation.
    GetTarvoException()->Clear();
    EXPECT_EQ(CreateImageConverter(15), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_EQ(CreateImageConverter(PIXEL_FORMAT_PAL8), nullptr);
    EXPECT_EQ(CreateImageConverterEx(PIXEL_FORMAT_RGB32, -2, 10, 0), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);

    ConverterPtr converter = converterTo(PIXEL_FORMAT_RGB32);
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);  // success clears the error object
    EXPECT_EQ(converter->Convert(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);

    AVBased::CRawVideoFrame noPlanes(false, PIXEL_FORMAT_RGB32, 4, 4, true);
    EXPECT_EQ(converter->Convert(&noPlanes), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);

    // Planes smaller than the picture are refused, not overrun.
    OwnedFrame shortPlane(PIXEL_FORMAT_RGB32, 4, 4, true);
    // Four 32-bit pixels need 16 bytes a line. Only the description is halved; the buffer itself
    // stays as it was, so the refusal must come from checking the descriptor.
    shortPlane->GetPlaneDesc(0)->lineBytes = 8;
    EXPECT_EQ(converter->Convert(&shortPlane.frame()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);

    // A palette format is refused as a source as well as a target.
    OwnedFrame palette(PIXEL_FORMAT_PAL8, 4, 4, true);
    EXPECT_EQ(converter->Convert(&palette.frame()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
}

TEST(ImageLibrary, MemoryCopyAndIntelDecoder) {
    const char source[] = "0123456789";
    char target[12];
    // The filler shows where the copy ends: after 5 bytes, the sixth must still be '#'. A null
    // source is accepted when the length is 0, and the target is returned in both cases.
    std::memset(target, '#', sizeof target);
    EXPECT_EQ(AVBasedMemCopy(target, source, 5), target);
    EXPECT_EQ(std::string(target, 6), "01234#");
    EXPECT_EQ(AVBasedMemCopy(target, nullptr, 0), target);
    EXPECT_EQ(can_use_intel_decoder(), 0);
}
