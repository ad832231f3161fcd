// The AV manager's effect processing objects: pixel probes of what each
// effect does, and the same picture through the registry's filter
// description on the ffmpeg command line gives the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AVBased.h"
#include "EffectRegistry.h"
#include "EngineHandles.h"
#include "TarvoErrors.h"
#include "TestMedia.h"
#include "TestSupport.h"
#include "VideoFrame.h"

using namespace EngineHandles;
using enginecommon::VideoFrame;

namespace {

// The members follow the byte order in memory of a PIXEL_FORMAT_RGB32 pixel, blue first. It is
// also the order ffmpeg calls bgra, so pictures can pass between the two without reordering.
struct Bgra {
    uint8_t b, g, r, a;
};

// Width and height differ so that a quarter turn shows in the size of the result. patternFrame
// relies on the values too: 63 * 4 = 252 and 47 * 5 = 235 still fit a byte.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Steps from line to line by the pitch, which may be larger than the visible bytes of a line, and
// by four bytes per pixel, so it suits packed 32-bit frames only. Nothing is checked here: the
// frame must not be null and the position must lie inside the picture.
Bgra pixelAt(AVBased::IRawVideoFrame* frame, int x, int y) {
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    const uint8_t* p = data + static_cast<ptrdiff_t>(y) * pitch + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Writes straight into the plane's memory. The Plane reference is const, but the bytes its data
// pointer leads to are not. Position and format are the caller's duty, as in pixelAt.
void setPixel(VideoFrame& frame, int x, int y, Bgra value) {
    const VideoFrame::Plane& plane = frame.planes()[0];
    uint8_t* p = plane.data + static_cast<ptrdiff_t>(y) * plane.pitch + 4 * x;
    p[0] = value.b;
    p[1] = value.g;
    p[2] = value.r;
    p[3] = value.a;
}

// A grey picture with a red block in its top-left corner.
std::unique_ptr<VideoFrame> markedFrame(int width, int height) {
    std::unique_ptr<VideoFrame> frame =
        VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mark is 8 x 8 pixels, large enough for markedCorner to probe well inside it.
            // With blue first, Bgra{0, 0, 255, 255} is opaque red.
            const bool mark = x < 8 && y < 8;
            setPixel(*frame, x, y, mark ? Bgra{0, 0, 255, 255} : Bgra{128, 128, 128, 255});
        }
    }
    return frame;
}

// Colours changing across the picture, for comparisons of whole pictures.
std::unique_ptr<VideoFrame> patternFrame() {
    std::unique_ptr<VideoFrame> frame =
        VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Blue depends on the column, green on the row and red on both, so a mirrored, turned
            // or channel-swapped picture has different bytes. Only red wraps around: x * y reaches
            // 63 * 47 = 2961 and is taken modulo 256.
            setPixel(*frame, x, y,
                     Bgra{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                          static_cast<uint8_t>((x * y) % 256), 255});
        }
    }
    return frame;
}

// Which corner holds the red mark: "TL", "TR", "BL", "BR" or "?".
std::string markedCorner(AVBased::IRawVideoFrame* frame) {
    int width = 0, height = 0;
    frame->GetSize(&width, &height);
    // Each probe sits three pixels in from its two edges, inside an 8 x 8 mark. In a mirrored 64
    // pixel wide picture the mark covers columns 56 to 63 and the probe reads column 61.
    const std::pair<const char*, std::pair<int, int>> corners[] = {{"TL", {2, 2}},
                                                                   {"TR", {width - 3, 2}},
                                                                   {"BL", {2, height - 3}},
                                                                   {"BR", {width - 3, height - 3}}};
    std::string found;
    for (const auto& [name, at] : corners) {
        const Bgra p = pixelAt(frame, at.first, at.second);
        // The limits leave room for small colour changes on the way through a filter, while the
        // grey of 128 fails all three conditions. Names are appended, so a picture red in two
        // corners gives, say, "TLTR" and matches no single expected corner.
        if (p.r > 200 && p.g < 60 && p.b < 60) {
            found += name;
        }
    }
    return found.empty() ? "?" : found;
}

// Averages the brightness of the whole picture with the usual 0.299, 0.587 and 0.114 weights,
// which add up to 1, so a grey pixel counts as its own level. The marked 64 x 48 frame has 64 red
// pixels of about 76 among 3008 of 128, which gives about 126.9.
double meanLuma(AVBased::IRawVideoFrame* frame) {
    int width = 0, height = 0;
    frame->GetSize(&width, &height);
    double sum = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bgra p = pixelAt(frame, x, y);
            sum += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        }
    }
    return sum / (width * height);
}

// Copies the visible part of each line, top to bottom, and leaves out any padding up to the pitch.
// The result is laid out like ffmpeg's rawvideo in bgra: 64 * 48 * 4 = 12288 bytes for the test
// size.
std::string pictureBytes(AVBased::IRawVideoFrame* frame) {
    int width = 0, height = 0;
    frame->GetSize(&width, &height);
    std::string bytes;
    for (int y = 0; y < height; ++y) {
        int lineBytes = 0, pitch = 0, lines = 0;
        const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
        bytes.append(reinterpret_cast<const char*>(data) + static_cast<ptrdiff_t>(y) * pitch,
                     static_cast<size_t>(width) * 4);
    }
    return bytes;
}

// Uses EXPECT and not ASSERT because gtest's fatal checks can only stand in functions returning
// void. A failed creation therefore returns null, and a caller that wants to stop there has to
// assert on the result itself.
ProcPtr makeProc(AVBased::IAVManager* manager, const char* name,
                 const enginecommon::EffectParameters& parameters) {
    ProcPtr proc(manager->CreateAVProc(name));
    EXPECT_NE(proc, nullptr) << name << ": " << GetTarvoException()->GetMessage();
    for (const auto& [property, value] : parameters) {
        // Testing proc first keeps a failed creation from turning into a null call; each property
        // then reports its own failure.
        EXPECT_TRUE(proc && proc->SetProperty(property.c_str(), value.c_str()))
            << name << " " << property << ": " << GetTarvoException()->GetMessage();
    }
    return proc;
}

}  // namespace

TEST(EffectProc, TurnsAndFlipsMoveTheMarkedCorner) {
    auto manager = makeManager();
    // The field turned marks the cases whose output swaps width and height, 48 x 64 from 64 x 48.
    // Without parameters an effect runs on its defaults, which for reverse means the picture stays
    // as it is.
    struct Case {
        const char* effect;
        enginecommon::EffectParameters parameters;
        const char* corner;
        bool turned;
    };
    const std::vector<Case> cases = {
        {"reverse", {{"mirror", "1"}, {"vertical", "0"}}, "TR", false},
        {"reverse", {{"mirror", "0"}, {"vertical", "1"}}, "BL", false},
        {"reverse", {{"mirror", "1"}, {"vertical", "1"}}, "BR", false},
        {"reverse", {}, "TL", false},
        // Turning left (counter-clockwise) brings the top-left corner down.
        {"EffectNameRotate90X", {{"Rotate90XDerection", "1"}}, "BL", true},
        {"EffectNameRotate90X", {{"Rotate90XDerection", "2"}}, "TR", true},
    };
    std::unique_ptr<VideoFrame> frame = markedFrame(kWidth, kHeight);
    // An arbitrary value that has to come out again on each result, since an effect changes the
    // picture and not its place in time.
    frame->SetTimeStamp(1234);
    for (const Case& c : cases) {
        ProcPtr proc = makeProc(manager.get(), c.effect, c.parameters);
        ASSERT_NE(proc, nullptr);
        // The result is kept as a plain pointer and is not released here; proc stays alive for as
        // long as it is read.
        AVBased::IRawVideoFrame* out = proc->Process(nullptr, 0, frame.get());
        ASSERT_NE(out, nullptr) << GetTarvoException()->GetMessage();
        int width = 0, height = 0;
        out->GetSize(&width, &height);
        EXPECT_EQ(width, c.turned ? kHeight : kWidth) << c.effect;
        EXPECT_EQ(height, c.turned ? kWidth : kHeight) << c.effect;
        EXPECT_EQ(out->GetPixelFormat(), AVBased::PIXEL_FORMAT_RGB32);
        EXPECT_EQ(out->GetTimeStamp(), 1234);
        EXPECT_EQ(markedCorner(out), c.corner)
            << c.effect << " " << (c.parameters.empty() ? "" : c.parameters[0].second);
        // Lines run downwards in memory, as every reader of raw frames (the
        // video drivers, the crop, the image converter) walks them.
        int lineBytes = 0, pitch = 0, lines = 0;
        ASSERT_NE(out->GetPlane(0, &lineBytes, &pitch, &lines), nullptr);
        // markedCorner cannot notice a bottom-up frame, because pixelAt follows a negative pitch
        // just as well. This comparison does, as a negative pitch is below the byte count of a
        // line.
        EXPECT_GE(pitch, lineBytes) << c.effect;
        // The given frame is left as it was.
        EXPECT_EQ(markedCorner(frame.get()), "TL");
    }
}

TEST(EffectProc, ColourEffectsChangeThePicture) {
    auto manager = makeManager();
    std::unique_ptr<VideoFrame> frame = markedFrame(kWidth, kHeight);
    const double before = meanLuma(frame.get());

    // The two calls also cover both spellings of a number, with and without decimals. The margin
    // of 30 levels asks for a clear change in the right direction, not for an exact gain.
    ProcPtr brighter = makeProc(manager.get(), "brightness_contrast", {{"brightness", "40.000"}});
    EXPECT_GT(meanLuma(brighter->Process(nullptr, 0, frame.get())), before + 30);
    ProcPtr darker = makeProc(manager.get(), "brightness_contrast", {{"brightness", "-40"}});
    EXPECT_LT(meanLuma(darker->Process(nullptr, 0, frame.get())), before - 30);

    ProcPtr gray = makeProc(manager.get(), "gray", {});
    // Position (2, 2) lies in the red mark, whose channels start out 255 apart. Near-equal
    // channels afterwards prove the colour is gone; the tolerance of 3 allows for rounding in
    // colour conversion.
    const Bgra mark = pixelAt(gray->Process(nullptr, 0, frame.get()), 2, 2);
    EXPECT_NEAR(mark.r, mark.g, 3);
    EXPECT_NEAR(mark.g, mark.b, 3);

    ProcPtr invert = makeProc(manager.get(), "invert", {});
    const Bgra inverted = pixelAt(invert->Process(nullptr, 0, frame.get()), 2, 2);
    // Inversion is 255 minus each channel, so red (255, 0, 0) must become exactly (0, 255, 255),
    // with no tolerance.
    EXPECT_EQ(inverted.r, 0);
    EXPECT_EQ(inverted.g, 255);
    EXPECT_EQ(inverted.b, 255);

    ProcPtr swap = makeProc(manager.get(), "flip_color", {});
    const Bgra swapped = pixelAt(swap->Process(nullptr, 0, frame.get()), 2, 2);
    // The effect exchanges red and blue, which turns the red mark into a blue one.
    EXPECT_GT(swapped.b, 200);
    EXPECT_LT(swapped.r, 60);
}

// Runs each effect twice, once through the processing object and once by handing EffectFilter's
// text to the ffmpeg program, then compares the raw bytes. A preview that drifts from the
// converted file, even by one level in one channel, fails here.
TEST(EffectProc, PreviewEqualsTheFilterTheConverterIsGiven) {
    TestSupport::TempDir dir;
    auto manager = makeManager();
    std::unique_ptr<VideoFrame> frame = patternFrame();
    const std::string input = pictureBytes(frame.get());
    const std::string inputPath = dir.write("in.raw", input);
    struct Case {
        const char* effect;
        enginecommon::EffectParameters parameters;
    };
    const std::vector<Case> cases = {
        {"brightness_contrast", {{"brightness", "25"}, {"contrast", "-30"}, {"saturation", "40"}}},
        {"simple_gauss_blur", {}},
        {"simple_laplacian_sharpen", {}},
        {"gray", {}},
        {"flip_color", {}},
        {"invert", {}},
        {"aged_film", {}},
        {"reverse", {{"mirror", "1"}, {"vertical", "1"}}},
        {"EffectNameRotate90X", {{"Rotate90XDerection", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        ProcPtr proc = makeProc(manager.get(), c.effect, c.parameters);
        ASSERT_NE(proc, nullptr);
        AVBased::IRawVideoFrame* out = proc->Process(nullptr, 0, frame.get());
        ASSERT_NE(out, nullptr) << GetTarvoException()->GetMessage();

        const std::string filter = enginecommon::EffectFilter(c.effect, c.parameters);
        const std::string outputPath = dir.file("out.raw");
        // Raw video has no header, so pixel format and size must be stated before the input. The
        // output is forced back to bgra to match pictureBytes. Asserting success also keeps the
        // next lines from reading an out.raw left by the previous case.
        ASSERT_TRUE(TestMedia::ffmpeg("-f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) +
                                      "x" + std::to_string(kHeight) + " -i '" + inputPath +
                                      "' -vf \"" + filter + "\" -pix_fmt bgra -f rawvideo '" +
                                      outputPath + "'"))
            << filter;
        const std::string expected = TestSupport::readFile(outputPath);
        const std::string made = pictureBytes(out);
        // Equal sizes must be settled first, since the loop below indexes both strings by the
        // length of one. Size alone says little about a turn: 48 x 64 and 64 x 48 both take 12288
        // bytes.
        ASSERT_EQ(made.size(), expected.size()) << filter;
        size_t differing = 0;
        for (size_t i = 0; i < made.size(); ++i) {
            // Counting the differences instead of stopping at the first shows on failure whether a
            // few bytes or the whole picture is off.
            differing += made[i] != expected[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << filter;
    }
}

TEST(EffectProc, PropertiesFollowTheRegistry) {
    auto manager = makeManager();
    ProcPtr proc = makeProc(manager.get(), "brightness_contrast", {});
    ASSERT_NE(proc, nullptr);
    EXPECT_STREQ(proc->GetName(), "brightness_contrast");
    int type = -1;
    // Nothing has been set yet, so this reads the default, written with three decimals.
    EXPECT_STREQ(proc->GetProperty("brightness", &type), "0.000");
    EXPECT_EQ(type, AVBased::AVPROC_PROPERTY_DOUBLE);
    EXPECT_TRUE(proc->SetProperty("brightness", "12.500"));
    // The value lies above the upper limit of 100. The refused call must leave the earlier 12.500
    // in place, which is read back below.
    EXPECT_FALSE(proc->SetProperty("brightness", "250"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_STREQ(proc->GetProperty("brightness", nullptr), "12.500");
    EXPECT_FALSE(proc->SetProperty("gamma", "1"));
    // An unknown property is ERR_NOT_FOUND here, whereas CheckEffect reports an unknown parameter
    // as ERR_BAD_PARAM. The code is read straight after the failing call, before another call can
    // replace it.
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    IStrings* names = proc->GetPropertyNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetCount(), 3);
    // The caller owns the returned list and has to release it. Its three names belong to
    // brightness, contrast and saturation.
    names->Release();
    EXPECT_TRUE(proc->Seek(5000));
    EXPECT_EQ(proc->GetInterface(AVBased::AVPROC_INTERFACE_COMPOSITE), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);

    ProcPtr rotate = makeProc(manager.get(), "EffectNameRotate90X", {});
    // The default of 2 is the clockwise turn, so a rotate object without any property set still
    // turns the picture.
    EXPECT_STREQ(rotate->GetProperty("Rotate90XDerection", &type), "2");
    EXPECT_EQ(type, AVBased::AVPROC_PROPERTY_INT32);
    EXPECT_FALSE(rotate->SetProperty("Rotate90XDerection", "left"));
    EXPECT_EQ(rotate->Process(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    std::unique_ptr<VideoFrame> frame = markedFrame(kWidth, kHeight);
    // With a valid frame given, the composite flag is the only thing left to refuse, hence
    // ERR_BAD_PARAM and not the ERR_BAD_POINTER of the null frame.
    EXPECT_EQ(rotate->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get()),
              nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
}

TEST(EffectProc, InPlaceKeepsThePictureItsSize) {
    auto manager = makeManager();
    std::unique_ptr<VideoFrame> wide = markedFrame(kWidth, kHeight);
    ProcPtr mirror = makeProc(manager.get(), "reverse", {{"mirror", "1"}});
    ASSERT_TRUE(mirror->ProcessInPlace(nullptr, 0, wide.get()))
        << GetTarvoException()->GetMessage();
    EXPECT_EQ(markedCorner(wide.get()), "TR");

    ProcPtr turn = makeProc(manager.get(), "EffectNameRotate90X", {{"Rotate90XDerection", "2"}});
    // A turned 64 x 48 picture would be 48 x 64 and cannot go back into the same frame, so the
    // call is refused.
    EXPECT_FALSE(turn->ProcessInPlace(nullptr, 0, wide.get()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_EQ(markedCorner(wide.get()), "TR");  // untouched

    std::unique_ptr<VideoFrame> square = markedFrame(kHeight, kHeight);
    // A square keeps its size when turned, so the same object that refused the wide frame accepts
    // this one. The clockwise turn takes the mark from top left to top right.
    ASSERT_TRUE(turn->ProcessInPlace(nullptr, 0, square.get()));
    EXPECT_EQ(markedCorner(square.get()), "TR");
}

TEST(EffectProc, PlanarPicturesStayInTheirFormat) {
    auto manager = makeManager();
    std::unique_ptr<VideoFrame> frame =
        VideoFrame::allocate(AVBased::PIXEL_FORMAT_YUV420P, kWidth, kHeight);
    // Luma: bright left half, dark right half; neutral chroma.
    for (int i = 0; i < 3; ++i) {
        // Each plane is filled by its own line count, line length and pitch, because the chroma
        // planes of 4:2:0 are half as wide and half as high as luma.
        const VideoFrame::Plane& plane = frame->planes()[i];
        for (int y = 0; y < plane.lines; ++y) {
            for (int x = 0; x < plane.lineBytes; ++x) {
                plane.data[y * plane.pitch + x] = i == 0 ? (x < kWidth / 2 ? 200 : 30) : 128;
            }
        }
    }
    ProcPtr mirror = makeProc(manager.get(), "reverse", {{"mirror", "1"}});
    AVBased::IRawVideoFrame* out = mirror->Process(nullptr, 0, frame.get());
    ASSERT_NE(out, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(out->GetPixelFormat(), AVBased::PIXEL_FORMAT_YUV420P);
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* luma = out->GetPlane(0, &lineBytes, &pitch, &lines);
    // Mirroring exchanges the halves, so the dark 30 comes first and the bright 200 last. Exact
    // values are expected: a detour through RGB could round them.
    EXPECT_EQ(luma[0], 30);
    EXPECT_EQ(luma[kWidth - 1], 200);
}
