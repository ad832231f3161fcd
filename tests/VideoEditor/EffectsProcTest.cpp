// The editor's effects processor: which processing objects it makes, the
// properties it gives them, the first-step-makes-a-new-frame rule, and that
// its pictures are byte for byte those of the AV manager's own processing
// objects chained by hand (the converter renders the same effects).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AVBased/avmanager.h"
#include "AVBased/image.h"
#include "CEffectsProc.h"
#include "EngineHandles.h"
#include "RecordingManager.h"
#include "avbase_crawvideoframe.h"

namespace {

// The sides differ so that a quarter turn shows in the frame's size. They are also small enough
// that the gradients do not wrap: the largest values are 63 * 4 = 252 and 47 * 5 = 235.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

using EngineHandles::ProcPtr;
using DeinterlacerPtr = std::unique_ptr<AVBased::IImageDeinterlace, EngineHandles::ReleaseObject>;
using Bytes = std::vector<uint8_t>;

// A BGRA picture that owns its pixels: gradients, a red block in the top
// left corner and every second line darker, as a field-combed picture is.
class Picture {
public:
    // The frame is made first and pointed at the vector's memory at the end. The pixels therefore
    // have to live as long as the frame is in use, and the vector must not be resized.
    explicit Picture(int width = kWidth, int height = kHeight)
        : pixels_(static_cast<size_t>(width) * height * 4),
          frame_(false, AVBased::PIXEL_FORMAT_RGB32, width, height, true) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &pixels_[(static_cast<size_t>(y) * width + x) * 4];
                const bool block = x < 12 && y < 10;
                // Only the green byte is darkened on odd lines, but that is enough to give the
                // deinterlacer something to change. The subtraction goes below zero on the upper
                // odd lines, 11 * 5 - 60 = -5 for instance, and is held at 0 so that it does not
                // wrap to a bright value.
                const int shade = (y % 2) ? 60 : 0;
                // The bytes are in the order blue, green, red, alpha, so 0, 0, 255 is the red
                // block. Being in one corner only, it tells mirrored, flipped and turned pictures
                // apart.
                p[0] = static_cast<uint8_t>(block ? 0 : (x * 4) % 256);
                p[1] = static_cast<uint8_t>(block ? 0 : std::max(0, y * 5 - shade));
                p[2] = static_cast<uint8_t>(block ? 255 : (x + y) * 2 % 256);
                p[3] = 255;
            }
        }
        AVBased::VideoPlaneDesc* plane = frame_.GetPlaneDesc(0);
        plane->data = pixels_.data();
        plane->pitch = width * 4;
    }

    AVBased::IRawVideoFrame* frame() { return &frame_; }

private:
    Bytes pixels_;
    AVBased::CRawVideoFrame frame_;
};

struct Size {
    int width = 0;
    int height = 0;
};

// Reads the size from the frame itself, because a processing step may hand back a frame whose size
// differs from the input's.
Size sizeOf(AVBased::IRawVideoFrame* frame) {
    Size size;
    frame->GetSize(&size.width, &size.height);
    return size;
}

// The visible picture, line by line from the top.
Bytes bytesOf(AVBased::IRawVideoFrame* frame) {
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    Bytes bytes;
    for (int y = 0; y < lines; ++y) {
        const int line = frame->IsTopDown() ? y : lines - 1 - y;
        const uint8_t* start = data + static_cast<ptrdiff_t>(line) * pitch;
        bytes.insert(bytes.end(), start, start + lineBytes);
    }
    return bytes;
}

// Two paths are compared: effects_ works through the recorder, which logs its calls, while
// reference() takes processors straight from the real manager and leaves no log entries. A test
// can therefore check the log and build the expected picture without one disturbing the other.
class EffectsProcTest : public ::testing::Test {
protected:
    EffectsProcTest()
        : real_(CreateAVManager("/tmp", 0)),
          recorder_(real_.get()),
          effects_(std::make_unique<CEffectsProc>(&recorder_)) {}

    // A processor of the real manager with properties, as the reference.
    ProcPtr reference(const char* name, std::vector<std::pair<const char*, const char*>> props) {
        // Properties are set before the processor is used and in the order given. The checks here
        // are EXPECT because ASSERT needs a function that returns void.
        ProcPtr proc(real_->CreateAVProc(name));
        EXPECT_TRUE(proc != nullptr) << name;
        for (const auto& prop : props) {
            EXPECT_TRUE(proc->SetProperty(prop.first, prop.second)) << prop.first;
        }
        return proc;
    }

    std::vector<std::string>& log() { return recorder_.log(); }

    // The order of these members matters. They are destroyed from the bottom up, so effects_ can
    // still release its processors through recorder_, and recorder_ goes before the manager it
    // refers to.
    EngineHandles::ManagerPtr real_;
    RecordingManager recorder_;
    std::unique_ptr<CEffectsProc> effects_;
    const AVBased::AVProcFrameOption option_;
};

using Log = std::vector<std::string>;

// ProcFrame takes the frame pointer by reference and returns true only when it has put a new frame
// there. With default settings the pointer, the pixels and the log stay as they were, and a null
// frame gives false.
TEST_F(EffectsProcTest, DefaultsRunNothing) {
    ASSERT_TRUE(real_ != nullptr);
    Picture picture;
    const Bytes before = bytesOf(picture.frame());
    AVBased::IRawVideoFrame* frame = picture.frame();
    EXPECT_FALSE(effects_->ProcFrame(frame));
    EXPECT_EQ(frame, picture.frame());
    EXPECT_EQ(bytesOf(frame), before);
    EXPECT_TRUE(log().empty());
    AVBased::IRawVideoFrame* none = nullptr;
    EXPECT_FALSE(effects_->ProcFrame(none));
}

TEST_F(EffectsProcTest, ColourStepSendsItsThreeValuesAndMatchesTheEngine) {
    Picture picture;
    const Bytes before = bytesOf(picture.frame());
    effects_->SetBrightness(25);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    // The first step must hand back a frame of its own, because the caller's picture may be needed
    // again untouched.
    EXPECT_NE(frame, picture.frame());
    // Setting one colour value sends all three, each as text with three decimals, so the untouched
    // ones go out as 0.000. The reference processor below gets exactly the same strings.
    EXPECT_EQ(log(),
              (Log{"create brightness_contrast", "set brightness_contrast brightness=25.000",
                   "set brightness_contrast contrast=0.000",
                   "set brightness_contrast saturation=0.000", "process brightness_contrast"}));
    // The caller's frame is left as it was.
    EXPECT_EQ(bytesOf(picture.frame()), before);

    ProcPtr colour =
        reference("brightness_contrast",
                  {{"brightness", "25.000"}, {"contrast", "0.000"}, {"saturation", "0.000"}});
    AVBased::IRawVideoFrame* expected = colour->Process(&option_, 0, picture.frame());
    ASSERT_TRUE(expected != nullptr);
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));
    // Guards the comparison above: if neither side did anything, the two pictures would also be
    // equal.
    EXPECT_NE(bytesOf(frame), before);

    // Properties are set again on every frame; the processor stays.
    log().clear();
    effects_->SetContrast(-12.5);
    // The previous call replaced the pointer, so it is set back to the source picture; otherwise
    // the effect would be applied on top of its own result.
    frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    // No "create" this time: the processor from the first frame is used again. The brightness of
    // 25 is still in force beside the new contrast.
    EXPECT_EQ(log(),
              (Log{"set brightness_contrast brightness=25.000",
                   "set brightness_contrast contrast=-12.500",
                   "set brightness_contrast saturation=0.000", "process brightness_contrast"}));
}

TEST_F(EffectsProcTest, DeinterlacingAloneGivesTheDeinterlacersPicture) {
    Picture picture;
    effects_->SetDeinterlace(true);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    EXPECT_NE(frame, picture.frame());
    // The deinterlacer does not come from the manager, so the recorder sees nothing of this step.
    // The result has to be proved by its pixels alone.
    EXPECT_TRUE(log().empty());

    DeinterlacerPtr deinterlacer(CreateImageDeinterlace());
    AVBased::IRawVideoFrame* expected = deinterlacer->Deinterlace(picture.frame());
    ASSERT_TRUE(expected != nullptr);
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));
    // The darker odd lines of the test picture make sure that deinterlacing has a visible effect
    // here.
    EXPECT_NE(bytesOf(frame), bytesOf(picture.frame()));
}

TEST_F(EffectsProcTest, LaterStepsWorkInPlaceOnTheFirstStepsFrame) {
    Picture picture;
    effects_->SetBrightness(25);
    effects_->SetMirror(1);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    // "process" makes a new frame and "inplace" changes the one already made. The colour step
    // comes first and makes the frame, so the flip can work on it without touching the caller's
    // picture.
    EXPECT_EQ(log(), (Log{"create brightness_contrast", "set brightness_contrast brightness=25.000",
                          "set brightness_contrast contrast=0.000",
                          "set brightness_contrast saturation=0.000", "process brightness_contrast",
                          "create reverse", "set reverse mirror=1", "set reverse vertical=0",
                          "inplace reverse"}));

    ProcPtr colour =
        reference("brightness_contrast",
                  {{"brightness", "25.000"}, {"contrast", "0.000"}, {"saturation", "0.000"}});
    ProcPtr flip = reference("reverse", {{"mirror", "1"}, {"vertical", "0"}});
    AVBased::IRawVideoFrame* expected = colour->Process(&option_, 0, picture.frame());
    // The reference follows the same path, one new frame and then a change in place, so a
    // difference in the bytes points to the order or the properties of the steps.
    ASSERT_TRUE(flip->ProcessInPlace(&option_, 0, expected));
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));
}

TEST_F(EffectsProcTest, QuarterTurns) {
    // Both flags: to the left.
    {
        Picture picture;
        // With both turn flags set the left one wins, which shows in the log as the value 1. The
        // flag arithmetic of the editor has no state for this combination, but the processor still
        // has to settle on one direction.
        effects_->SetTurnLeft(1);
        effects_->SetTurnRight(1);
        AVBased::IRawVideoFrame* frame = picture.frame();
        ASSERT_TRUE(effects_->ProcFrame(frame));
        EXPECT_EQ(log(),
                  (Log{"create EffectNameRotate90X", "set EffectNameRotate90X Rotate90XDerection=1",
                       "process EffectNameRotate90X"}));
        ProcPtr turn = reference("EffectNameRotate90X", {{"Rotate90XDerection", "1"}});
        AVBased::IRawVideoFrame* expected = turn->Process(&option_, 0, picture.frame());
        // A quarter turn swaps the sides: 64x48 becomes 48x64.
        EXPECT_EQ(sizeOf(frame).width, kHeight);
        EXPECT_EQ(sizeOf(frame).height, kWidth);
        EXPECT_EQ(bytesOf(frame), bytesOf(expected));
    }
    // After another step the turn, which changes the size, makes a new
    // frame of its own instead of failing in place.
    log().clear();
    // Only the left flag is cleared. The right flag is still set from the first part, so the
    // direction sent becomes 2.
    effects_->SetTurnLeft(0);
    effects_->SetBrightness(-30);
    Picture picture;
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    // The turn is tried in place first because a frame already exists, and the refusal leads to a
    // normal "process". There is no "create" for it, since the processor from the first part was
    // kept.
    EXPECT_EQ(
        log(),
        (Log{"create brightness_contrast", "set brightness_contrast brightness=-30.000",
             "set brightness_contrast contrast=0.000", "set brightness_contrast saturation=0.000",
             "process brightness_contrast", "set EffectNameRotate90X Rotate90XDerection=2",
             "inplace refused EffectNameRotate90X", "process EffectNameRotate90X"}));
    ProcPtr colour =
        reference("brightness_contrast",
                  {{"brightness", "-30.000"}, {"contrast", "0.000"}, {"saturation", "0.000"}});
    ProcPtr turn = reference("EffectNameRotate90X", {{"Rotate90XDerection", "2"}});
    // The colour step runs first and the turn works on its result, in the same order as the log
    // above.
    AVBased::IRawVideoFrame* expected =
        turn->Process(&option_, 0, colour->Process(&option_, 0, picture.frame()));
    ASSERT_TRUE(expected != nullptr);
    EXPECT_EQ(sizeOf(frame).width, kHeight);
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));
}

TEST_F(EffectsProcTest, ChangingTheEffectReplacesItsProcessor) {
    Picture picture;
    effects_->SetEffectId(3);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    effects_->SetEffectId(5);
    frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    // The old processor is released before the new one is created, so at most one effect processor
    // is held at a time. The names follow the ids 3 and 5 in the table of GetEffectName.
    EXPECT_EQ(log(), (Log{"create gray", "process gray", "release gray", "create invert",
                          "process invert"}));
    ProcPtr invert = reference("invert", {});
    EXPECT_EQ(bytesOf(frame), bytesOf(invert->Process(&option_, 0, picture.frame())));

    // Id 0 keeps the processor without using it; the object's end frees it.
    log().clear();
    // An empty log shows that switching the effect off neither runs nor releases anything.
    effects_->SetEffectId(0);
    frame = picture.frame();
    EXPECT_FALSE(effects_->ProcFrame(frame));
    EXPECT_TRUE(log().empty());
    // The object is destroyed while the recorder is still alive, so its last release can be seen
    // in the log.
    effects_.reset();
    EXPECT_EQ(log(), (Log{"release invert"}));
}

// Fixes the order of the steps: deinterlace, colour, effect, flip, turn. Swapping steps can change
// the bytes; sharpening, for instance, depends on the values the colour step leaves behind.
TEST_F(EffectsProcTest, EveryStepTogetherMatchesTheEngineChain) {
    Picture picture;
    effects_->SetDeinterlace(true);
    effects_->SetBrightness(-20);
    effects_->SetContrast(30);
    effects_->SetSaturation(10);
    effects_->SetEffectId(2);
    effects_->SetMirror(1);
    effects_->SetVerticalFlip(1);
    effects_->SetTurnRight(1);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));

    DeinterlacerPtr deinterlacer(CreateImageDeinterlace());
    ProcPtr colour =
        reference("brightness_contrast",
                  {{"brightness", "-20.000"}, {"contrast", "30.000"}, {"saturation", "10.000"}});
    ProcPtr sharpen = reference("simple_laplacian_sharpen", {});
    ProcPtr flip = reference("reverse", {{"mirror", "1"}, {"vertical", "1"}});
    ProcPtr turn = reference("EffectNameRotate90X", {{"Rotate90XDerection", "2"}});
    // Deinterlacing makes the only new frame until the turn. The three steps between change that
    // frame, and the turn then needs another one because the sides swap.
    AVBased::IRawVideoFrame* expected = deinterlacer->Deinterlace(picture.frame());
    ASSERT_TRUE(colour->ProcessInPlace(&option_, 0, expected));
    ASSERT_TRUE(sharpen->ProcessInPlace(&option_, 0, expected));
    ASSERT_TRUE(flip->ProcessInPlace(&option_, 0, expected));
    expected = turn->Process(&option_, 0, expected);
    ASSERT_TRUE(expected != nullptr);
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));

    // The caller's own frame changed in place gives the same picture, but
    // for the turn, which cannot be made in place.
    effects_->SetTurnRight(0);
    Picture inPlace;
    AVBased::IRawVideoFrame* callers = inPlace.frame();
    // The caller's frame must keep its address and receive the result in its own memory. The same
    // settings are then run through ProcFrame on a fresh copy of the test picture, and both ways
    // must give the same bytes.
    effects_->ProcFrameInPlace(callers);
    EXPECT_EQ(callers, inPlace.frame());
    Picture other;
    AVBased::IRawVideoFrame* made = other.frame();
    ASSERT_TRUE(effects_->ProcFrame(made));
    EXPECT_EQ(bytesOf(callers), bytesOf(made));
}

TEST_F(EffectsProcTest, ThreeDUsesTheConversionsProcessorWithItsType) {
    Picture picture;
    effects_->Set3DEnabled(true);
    effects_->Set3DType(2);
    effects_->Set3DDepth(60);
    AVBased::IRawVideoFrame* frame = picture.frame();
    ASSERT_TRUE(effects_->ProcFrame(frame));
    EXPECT_NE(frame, picture.frame());
    // Depth is sent before type, both as whole numbers without decimals, unlike the colour values.
    // The reference processor is given them in the same order.
    EXPECT_EQ(log(), (Log{"create 2D_3D_TransForm", "set 2D_3D_TransForm 2d_3d_depth=60",
                          "set 2D_3D_TransForm 2d_3d_type=2", "process 2D_3D_TransForm"}));
    // The picture the conversion's timeline renders for the same effect.
    ProcPtr stereo = reference("2D_3D_TransForm", {{"2d_3d_depth", "60"}, {"2d_3d_type", "2"}});
    AVBased::IRawVideoFrame* expected = stereo->Process(&option_, 0, picture.frame());
    ASSERT_TRUE(expected != nullptr);
    EXPECT_EQ(bytesOf(frame), bytesOf(expected));
    EXPECT_NE(bytesOf(frame), bytesOf(picture.frame()));

    // Off again: nothing runs.
    log().clear();
    // The type and depth are still set, so the switch alone decides whether the step runs.
    effects_->Set3DEnabled(false);
    frame = picture.frame();
    EXPECT_FALSE(effects_->ProcFrame(frame));
    EXPECT_TRUE(log().empty());
}

TEST(GetEffectName, IdsAndNames) {
    // The position in the table is the effect id. Id 0 stands for no effect and has a null name,
    // so callers must check for null before using the result as a string.
    const char* names[] = {nullptr,    "simple_gauss_blur", "simple_laplacian_sharpen",
                           "gray",     "flip_color",        "invert",
                           "aged_film"};
    for (int id = 0; id < 7; ++id) {
        if (names[id] == nullptr) {
            EXPECT_EQ(GetEffectName(id), nullptr);
        } else {
            EXPECT_STREQ(GetEffectName(id), names[id]);
        }
    }
    // Ids just outside the table on either side, 7 and -1, must give null and not read past the
    // names.
    EXPECT_EQ(GetEffectName(7), nullptr);
    EXPECT_EQ(GetEffectName(-1), nullptr);
}

}  // namespace
