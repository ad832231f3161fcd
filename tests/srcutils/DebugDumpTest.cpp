/*
 * Checks the debug writers by reading their files back from a temporary folder and comparing bytes
 * at known offsets, and the generated picture and tone sources by looking at the frames they hand
 * out. Picture tests are repeated for top-down and bottom-up memory, since picture row 0 lies at
 * opposite ends of the two. Hand-made frames point into vectors owned by the test, which must stay
 * alive and unmoved while the frame is used. PPM file numbers run on through the whole process, so
 * those tests search for their files instead of assuming a number.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseException.h"
#include "TestSupport.h"
#include "avdebug.h"

using namespace AVBased;

namespace {

// Joins four bytes, lowest first: 44 62 05 00 in hex gives 352836. The casts to uint8_t stop a
// negative char from spreading its sign over the upper bits, and the top byte is widened to
// uint32_t because shifting 128 or more by 24 doesn't fit in an int. The caller must have checked
// that the string is long enough.
uint32_t le32(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

uint16_t le16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A 32-bit RGB frame over its own pixels; pixel (x, y) of the picture gets
// blue x, green y, red 200, alpha 255.
struct RgbFrame {
    // The pitch must be at least width * 4. Bytes beyond the picture keep the filler 0x55, so
    // padding that slips into an output file shows up as a wrong value.
    RgbFrame(int width, int height, bool topDown, int pitch)
        : pixels(static_cast<size_t>(pitch) * height, 0x55),
          frame(false, PIXEL_FORMAT_RGB32, width, height, topDown) {
        for (int y = 0; y < height; ++y) {
            // In a bottom-up frame of height 2, picture row 0 goes to memory row 1.
            const int row = topDown ? y : height - 1 - y;
            for (int x = 0; x < width; ++x) {
                unsigned char* p = pixels.data() + row * pitch + x * 4;
                p[0] = static_cast<unsigned char>(x);
                p[1] = static_cast<unsigned char>(y);
                p[2] = 200;
                p[3] = 255;
            }
        }
        frame.GetPlaneDesc(0)->data = pixels.data();
        frame.GetPlaneDesc(0)->pitch = pitch;
    }
    // Declared before the frame so that it is built first and destroyed last; the frame's plane
    // points into it.
    std::vector<unsigned char> pixels;
    CRawVideoFrame frame;
};

// The RGB bytes of a P6 file after its header.
std::string ppmPixels(const std::string& file, const std::string& header) {
    // EXPECT is used because ASSERT can't return from a function that gives back a value. A file
    // shorter than the header makes substr throw, which GoogleTest reports as a failure.
    EXPECT_EQ(file.compare(0, header.size(), header), 0) << file.substr(0, 20);
    return file.substr(header.size());
}

}  // namespace

TEST(DebugDump, PpmFilesCountUpAndHoldThePictureTopFirst) {
    TestSupport::TempDir dir;
    for (bool topDown : {true, false}) {
        // A pitch of 16 leaves 4 bytes of padding after the 12 bytes of each line. Both
        // orientations describe the same picture, so both files must hold the same pixels.
        RgbFrame rgb(3, 2, topDown, 16);
        DumpFrameToPpm(&rgb.frame, dir.path().c_str());
    }
    // Other tests of this process may have dumped before: the two files are
    // the first two numbers found, one after the other.
    int first = 0;
    // The limit of 64 ends the search when no file was written; the header check below then fails
    // on the empty text.
    while (first < 64 &&
           TestSupport::readFile(dir.file("test" + std::to_string(first) + ".ppm")).empty()) {
        ++first;
    }
    std::vector<std::string> files;
    for (int n = first; n < first + 2; ++n) {
        files.push_back(TestSupport::readFile(dir.file("test" + std::to_string(n) + ".ppm")));
    }
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files) {
        const std::string pixels = ppmPixels(file, "P6\n3 2\n255\n");
        // 3 * 2 pixels of 3 bytes each: no alpha and no line padding.
        ASSERT_EQ(pixels.size(), 18u);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Pixel (2, 1) starts at (1 * 3 + 2) * 3 = 15. The file stores red first while the
                // frame's memory has blue first, so 200 leads here.
                const size_t at = (y * 3 + x) * 3;
                EXPECT_EQ(static_cast<uint8_t>(pixels[at]), 200);
                EXPECT_EQ(static_cast<uint8_t>(pixels[at + 1]), y);
                EXPECT_EQ(static_cast<uint8_t>(pixels[at + 2]), x);
            }
        }
    }
}

TEST(DebugDump, PpmConvertsOtherFormats) {
    TestSupport::TempDir dir;
    // Grey 8-bit: every pixel 128 becomes an RGB grey.
    std::vector<unsigned char> grey(4 * 2, 128);
    CRawVideoFrame frame(false, PIXEL_FORMAT_GRAY8, 4, 2, true);
    frame.GetPlaneDesc(0)->data = grey.data();
    frame.GetPlaneDesc(0)->pitch = 4;
    DumpFrameToPpm(&frame, dir.path().c_str());
    std::string file;
    for (int n = 0; n < 64 && file.empty(); ++n) {
        file = TestSupport::readFile(dir.file("test" + std::to_string(n) + ".ppm"));
    }
    const std::string pixels = ppmPixels(file, "P6\n4 2\n255\n");
    ASSERT_EQ(pixels.size(), 24u);
    for (char c : pixels) {
        // The tolerance of 2 leaves room for rounding in the conversion to RGB.
        EXPECT_NEAR(static_cast<uint8_t>(c), 128, 2);
    }
    EXPECT_THROW(DumpFrameToPpm(nullptr, dir.path().c_str()), CBaseException);
    // An unwritable folder writes nothing and does not fail.
    EXPECT_NO_THROW(DumpFrameToPpm(&frame, "/nonexistent-folder"));
}

TEST(DebugDump, BmpHeaderAndLines) {
    TestSupport::TempDir dir;
    for (bool topDown : {false, true}) {
        RgbFrame rgb(4, 2, topDown, 16);
        const std::string path = dir.file(topDown ? "top.bmp" : "bottom.bmp");
        DumpFrameToBmp(&rgb.frame, path.c_str());
        const std::string file = TestSupport::readFile(path);
        // 58 bytes before the pixels plus 2 lines of 16. The pixel offset at byte 10 says 58 as
        // well, so a reader has to follow it and not assume 14 + 40 = 54.
        ASSERT_EQ(file.size(), 90u);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(le32(file, 2), 90u);
        EXPECT_EQ(le32(file, 10), 58u);
        EXPECT_EQ(le32(file, 14), 40u);
        EXPECT_EQ(static_cast<int32_t>(le32(file, 18)), 4);
        // A negative height marks a top-down bitmap. The lines can therefore be written in memory
        // order for both orientations, which is what the memcmp below relies on.
        EXPECT_EQ(static_cast<int32_t>(le32(file, 22)), topDown ? -2 : 2);
        EXPECT_EQ(le16(file, 26), 1);
        EXPECT_EQ(le16(file, 28), 32);
        EXPECT_EQ(le32(file, 34), 32u);
        EXPECT_EQ(std::memcmp(file.data() + 58, rgb.pixels.data(), 32), 0);
    }
    // Padding beyond the picture's width is not written as pixels.
    RgbFrame padded(3, 2, false, 20);
    const std::string path = dir.file("padded.bmp");
    DumpFrameToBmp(&padded.frame, path.c_str());
    const std::string file = TestSupport::readFile(path);
    ASSERT_EQ(file.size(), 58u + 24u);
    // The second line starts 12 bytes into the file's pixels but 20 bytes into memory, because the
    // 8 bytes of padding are dropped.
    EXPECT_EQ(std::memcmp(file.data() + 58 + 12, padded.pixels.data() + 20, 12), 0);
    EXPECT_THROW(DumpFrameToBmp(nullptr, path.c_str()), CBaseException);
}

TEST(DebugDump, WavFileOfToneFrames) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("tone.wav");
    {
        CWavWriter writer(path.c_str());
        CToneAudioSource tone;
        // One frame is a second of sound: 44100 samples * 2 channels * 2 bytes = 176400.
        EXPECT_EQ(writer.WriteFrame(tone.NextFrame()), 176400);
        EXPECT_EQ(writer.WriteFrame(tone.NextFrame()), 176400);
        writer.Close();
    }
    const std::string file = TestSupport::readFile(path);
    ASSERT_EQ(file.size(), 44u + 352800u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 + 352800 - 8 = 352836.
    EXPECT_EQ(le32(file, 4), 352836u);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), 16u);
    EXPECT_EQ(le16(file, 20), 1);
    EXPECT_EQ(le16(file, 22), 2);
    EXPECT_EQ(le32(file, 24), 44100u);
    EXPECT_EQ(le32(file, 28), 176400u);
    EXPECT_EQ(le16(file, 32), 4);
    EXPECT_EQ(le16(file, 34), 16);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(le32(file, 40), 352800u);
    // First sample pair: left and a third of it on the right.
    const int16_t left = static_cast<int16_t>(le16(file, 44));
    const int16_t right = static_cast<int16_t>(le16(file, 46));
    // Integer division cuts the remainder: a left sample of 9998 gives 3332 on the right.
    EXPECT_EQ(right, left / 3);
    EXPECT_NEAR(left, std::cos(5000.0 / 44100 / (2 * M_PI)) * 10000, 1);

    // Caught by hand instead of with EXPECT_THROW so that the code and the message can be checked
    // too.
    try {
        CWavWriter bad("/nonexistent-folder/x.wav");
        ADD_FAILURE() << "opened";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Can't create file for writing");
    }
}

TEST(DebugDump, WavInterleavesPlanarFramesAndTakesTheSampleSize) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("planar.wav");
    // Four bytes per sample, lowest first, so the left plane holds 1 and 2 and the right plane 3
    // and 4. In the file they alternate as 1, 3, 2, 4.
    std::vector<unsigned char> left = {1, 0, 0, 0, 2, 0, 0, 0};
    std::vector<unsigned char> right = {3, 0, 0, 0, 4, 0, 0, 0};
    CRawAudioFrame frame(5, true, false, 8000, 2, 0, false);
    frame.GetPlaneDesc(0)->data = left.data();
    frame.GetPlaneDesc(0)->size = 8;
    frame.GetPlaneDesc(1)->data = right.data();
    frame.GetPlaneDesc(1)->size = 8;
    {
        CWavWriter writer(path.c_str());
        EXPECT_EQ(writer.WriteFrame(&frame), 16);
        CRawAudioFrame mono(5, true, true, 8000, 1, 0, false);
        // The refused frame adds nothing: the file still ends at 44 + 16 = 60 bytes.
        EXPECT_THROW(writer.WriteFrame(&mono), CBaseException);
    }  // the writer's end fills in the sizes
    const std::string file = TestSupport::readFile(path);
    ASSERT_EQ(file.size(), 60u);
    EXPECT_EQ(le16(file, 34), 32);
    EXPECT_EQ(le16(file, 32), 8);
    EXPECT_EQ(le32(file, 40), 16u);
    EXPECT_EQ(le32(file, 4), 52u);
    EXPECT_EQ(le32(file, 44), 1u);
    EXPECT_EQ(le32(file, 48), 3u);
    EXPECT_EQ(le32(file, 52), 2u);
    EXPECT_EQ(le32(file, 56), 4u);
}

TEST(DebugDump, MovingBoxDrawsAndBounces) {
    CMovingBoxVideoSource source(100, 50, true, 7, 0.0, 25.0);
    // The box takes a fifth of the picture in each direction: 100 / 5 and 50 / 5.
    EXPECT_EQ(source.GetBoxWidth(), 20);
    EXPECT_EQ(source.GetBoxHeight(), 10);
    IRawVideoFrame* frame = source.NextFrame();
    EXPECT_EQ(frame->GetPixelFormat(), PIXEL_FORMAT_RGB32);
    EXPECT_EQ(frame->GetTimeStamp(), 0);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* pixels = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch, 400);
    EXPECT_EQ(lines, 50);
    // The box's top row is strongest; rows fade down to the floor of 100.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[9 * pitch], 100);  // (10 - 9) * 255 / 10 = 25, raised to 100
    // Pixel 30 of the top row lies to the right of the 20-pixel box and shows the background.
    const unsigned char* outside = pixels + 30 * 4;
    EXPECT_EQ(outside[0], 0xBB);
    EXPECT_EQ(outside[1], 0xDD);
    EXPECT_EQ(outside[2], 0xEE);
    EXPECT_EQ(outside[3], 0xAA);
    // At 25 frames a second the step is 1000 / 25 = 40, so picture time stamps are in
    // milliseconds.
    EXPECT_EQ(source.NextFrame()->GetTimeStamp(), 40);

    // It moves right until x + 20 reaches 100, then turns back.
    bool turned = false;
    // Compares the box's position before and after each frame. It must keep going while before +
    // 20 is under 100 and may turn back once that sum has reached 100; the count of 40 ends the
    // loop if it doesn't turn.
    for (int i = 0; i < 40 && !turned; ++i) {
        const int before = source.GetBoxX();
        source.NextFrame();
        if (source.GetBoxX() < before) {
            EXPECT_GE(before + 20, 100);
            turned = true;
        } else {
            EXPECT_LT(before + 20, 100);
        }
    }
    EXPECT_TRUE(turned);

    CMovingBoxVideoSource bottomUp(10, 10, false, 1, 0.0, 10.0);
    const unsigned char* memory = bottomUp.NextFrame()->GetPlane(0, &lineBytes, &pitch, &lines);
    EXPECT_EQ(memory[9 * pitch], 255);  // picture row 0 is the last memory row
    EXPECT_EQ(memory[0], 0xBB);
    // A frame rate of zero is refused at construction, as it gives no usable time step.
    EXPECT_THROW(CMovingBoxVideoSource(10, 10, true, 1, 0.0, 0.0), CBaseException);
}

TEST(DebugDump, ToneTimeStampsAndSweep) {
    CToneAudioSource tone;
    EXPECT_EQ(tone.GetSampleRate(), 44100);
    EXPECT_EQ(tone.GetChannels(), 2);
    EXPECT_EQ(tone.GetSampleFormat(), 3);
    EXPECT_EQ(tone.GetSampleCount(), 44100);
    EXPECT_EQ(tone.NextFrame()->GetTimeStamp(), 0);
    // A frame lasts 44100 / 44100 = 1 second and the stamp grows by 10000000, so sound is stamped
    // in units of 100 nanoseconds, unlike the millisecond stamps of the moving box.
    EXPECT_EQ(tone.NextFrame()->GetTimeStamp(), 10000000);
    EXPECT_EQ(tone.NextFrame()->GetTimeStamp(), 20000000);
}

TEST(DebugDump, ImageFileBecomesAFrame) {
    TestSupport::TempDir dir;
    // A 2 x 2 PPM: red, green / blue, white.
    const std::string ppm = std::string("P6\n2 2\n255\n") +
                            std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    // The pixel bytes contain zeros, so the string above is built with its length of 12; without
    // it the text would end after the first byte.
    const std::string path = dir.write("pic.ppm", ppm);
    for (bool topDown : {true, false}) {
        // Starts with a wrong size to show that the loader resizes the buffer to 2 * 2 * 4 = 16
        // bytes. The frame's plane is the buffer itself, so the buffer has to outlive the frame.
        std::vector<unsigned char> buffer(3, 1);
        IRawVideoFrame* frame = LoadFrameFromImage(path.c_str(), buffer, topDown);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(buffer.size(), 16u);
        EXPECT_EQ(frame->GetPixelFormat(), PIXEL_FORMAT_RGB32);
        EXPECT_EQ(frame->IsTopDown(), topDown);
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        EXPECT_EQ(frame->GetPlane(0, &lineBytes, &pitch, &lines), buffer.data());
        EXPECT_EQ(pitch, 8);
        // With a pitch of 8, the top line of a bottom-up 2 x 2 picture is the second one in
        // memory.
        const unsigned char* top = buffer.data() + (topDown ? 0 : 8);
        const unsigned char redPixel[4] = {0, 0, 0xFF, 0xFF};
        const unsigned char greenPixel[4] = {0, 0xFF, 0, 0xFF};
        EXPECT_EQ(std::memcmp(top, redPixel, 4), 0);
        EXPECT_EQ(std::memcmp(top + 4, greenPixel, 4), 0);
        // The caller gives this frame back with Release; frames from NextFrame are used in these
        // tests without one.
        frame->Release();
    }
    std::vector<unsigned char> buffer;
    EXPECT_THROW(LoadFrameFromImage(dir.file("missing.png").c_str(), buffer, true), CBaseException);
}
