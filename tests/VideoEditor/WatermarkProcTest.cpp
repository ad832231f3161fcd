// The editor's watermark processors over the AV manager's own compositor
// and text importer: which layers they make and when they seek, the font
// tag of the text watermark, the measured text, and what reaches the
// frames (the pixels the converter draws for the same watermarks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AVBased/avmanager.h"
#include "CImageWatermarkProc.h"
#include "CTextWatermarkProc.h"
#include "EngineHandles.h"
#include "RecordingManager.h"
#include "TestSupport.h"
#include "WatermarkPreviewStep.h"
#include "avbase_crawvideoframe.h"

namespace {

using Log = std::vector<std::string>;

// One pixel's colour in the byte order RGB32 has in memory, blue first, so pure red is {0, 0,
// 255}.
struct Bgr {
    int b = 0, g = 0, r = 0;
    bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
};

const Bgr kBlack{0, 0, 0};
const Bgr kRed{0, 0, 255};

// A black RGB32 picture of the player's kind, with a time stamp.
class Frame {
public:
    Frame(int width, int height, int timeMs = 0)
        : pixels_(static_cast<size_t>(width) * height * 4, 0),
          frame_(false, AVBased::PIXEL_FORMAT_RGB32, width, height, true) {
        // Sets the fourth byte of each pixel, so the picture starts opaque black and not
        // transparent.
        for (size_t i = 3; i < pixels_.size(); i += 4) {
            pixels_[i] = 255;
        }
        // The plane points into pixels_ and has no row padding: a 160 pixel wide frame has a pitch
        // of 640 bytes.
        AVBased::VideoPlaneDesc* plane = frame_.GetPlaneDesc(0);
        plane->data = pixels_.data();
        plane->pitch = width * 4;
        frame_.SetTimeStamp(timeMs);
    }
    AVBased::IRawVideoFrame* get() { return &frame_; }

private:
    // Declared before frame_, so it is built first and destroyed last; frame_ keeps a raw pointer
    // into it.
    std::vector<uint8_t> pixels_;
    AVBased::CRawVideoFrame frame_;
};

// Reads one pixel through the pitch the frame itself reports, because a compositor's output need
// not share the layout of Frame. With a pitch of 640, pixel (10, 10) starts at byte 10 * 640 + 4 *
// 10 = 6440.
Bgr pixel(AVBased::IRawVideoFrame* frame, int x, int y) {
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    const uint8_t* p = data + static_cast<ptrdiff_t>(y) * pitch + 4 * x;
    return {p[0], p[1], p[2]};
}

// Gives each test a fresh real manager behind a recorder. The processors under test get the
// recorder, so log() shows what they asked of the engine.
class WatermarkProcTest : public ::testing::Test {
protected:
    WatermarkProcTest() : manager_(EngineHandles::makeManager()), recorder_(manager_.get()) {}

    AVBased::IAVManager* manager() { return &recorder_; }
    Log& log() { return recorder_.log(); }

    // A picture file made with the ffmpeg command line.
    std::string picture(const std::string& name, const std::string& lavfi) {
        const std::string path = dir_.file(name);
        // Drawn in RGB, so that its colours are exact.
        const std::string command = "ffmpeg -y -v error -f lavfi -i '" + lavfi +
                                    ",format=rgb24' -frames:v 1 '" + path + "' 2>/dev/null";
        // An empty path means that ffmpeg could not be run or failed; tests check for it before
        // they rely on the picture.
        return std::system(command.c_str()) == 0 ? path : "";
    }

    TestSupport::TempDir dir_;
    // Must stay above recorder_, which is constructed from this pointer and borrows it until the
    // fixture is destroyed.
    EngineHandles::ManagerPtr manager_;
    RecordingManager recorder_;
};

}  // namespace

// Covers both halves of the condition: enabled without a path, then a path while disabled. The log
// is not cleared after construction, so its being empty also shows that the constructor creates no
// compositor.
TEST_F(WatermarkProcTest, ImageEnabledWithoutPathCreatesNothing) {
    CImageWatermarkProc proc(manager());
    Frame frame(160, 120, 1000);
    AVBased::IRawVideoFrame* current = frame.get();
    proc.SetEnabled(true);
    proc.ProcFrame(current);
    proc.SetEnabled(false);
    proc.SetPath("/no/such/file.png");
    proc.ProcFrame(current);
    EXPECT_EQ(current, frame.get());
    EXPECT_TRUE(log().empty());
}

TEST_F(WatermarkProcTest, ImageLayerIsMadeOnceMovedAndSoughtOnJumps) {
    const std::string red = picture("red.png", "color=c=red:s=64x64");
    ASSERT_FALSE(red.empty());
    CImageWatermarkProc proc(manager());
    proc.SetEnabled(true);
    proc.SetPath(red.c_str());
    proc.SetFramePosition(0, 0);
    proc.SetLeft(10);
    proc.SetTop(10);
    Frame first(160, 120, 1000);
    AVBased::IRawVideoFrame* current = first.get();
    proc.ProcFrame(current);
    // ProcFrame takes the frame pointer by reference and swaps in the compositor's output. The
    // source frame is left alone, which the last pixel check below confirms.
    ASSERT_NE(current, first.get());
    // The first frame does all the lazy work: compositor, layer, a seek to the frame's own time
    // stamp, then the drawing.
    EXPECT_EQ(log(), (Log{"create VideoComposite", "add layer " + red + " -> 1",
                          "seek VideoComposite 1000", "process VideoComposite"}));
    // The default size is 64 x 64: red from (10, 10) to (73, 73).
    EXPECT_EQ(pixel(current, 10, 10), kRed);
    EXPECT_EQ(pixel(current, 73, 73), kRed);
    // The box is half open: 10 + 64 = 74 is the first column and row outside it.
    EXPECT_EQ(pixel(current, 74, 74), kBlack);
    EXPECT_EQ(pixel(current, 100, 100), kBlack);
    EXPECT_EQ(pixel(first.get(), 20, 20), kBlack);

    struct Step {
        int time;
        bool seeks;
    };
    // Time runs on from the first frame at 1000. Steps of 40 ms (1000, 1040, 1080) count as
    // continuous play and need no seek; 1080 to 7000 is a jump forward and 7000 to 500 a jump
    // back, so both seek; 500 to 540 is continuous again. The exact threshold is not pinned down,
    // only that it lies between 40 and 5920 ms.
    for (const Step& step : {Step{1040, false}, Step{1080, false}, Step{7000, true},
                             Step{500, true}, Step{540, false}}) {
        log().clear();
        // From the second pass on this sets the value it already has, and the "set layer" line is
        // still expected.
        proc.SetLeft(20);
        // A new black frame for each step, so the red found below was drawn by this very call.
        Frame next(160, 120, step.time);
        current = next.get();
        proc.ProcFrame(current);
        Log expected = {"set layer 1 at 20,10 size 64x64"};
        if (step.seeks) {
            expected.push_back("seek VideoComposite " + std::to_string(step.time));
        }
        expected.push_back("process VideoComposite");
        EXPECT_EQ(log(), expected) << step.time;
        EXPECT_EQ(pixel(current, 20, 10), kRed);
        // Column 15 was red while the layer stood at 10; black here shows that the layer moved and
        // left no copy behind.
        EXPECT_EQ(pixel(current, 15, 10), kBlack);
    }
}

TEST_F(WatermarkProcTest, ImagePathChangeReplacesTheLayer) {
    const std::string red = picture("red.png", "color=c=red:s=32x32");
    const std::string blue = picture("blue.png", "color=c=blue:s=32x32");
    ASSERT_FALSE(blue.empty());
    CImageWatermarkProc proc(manager());
    proc.SetEnabled(true);
    proc.SetPath(red.c_str());
    Frame frame(96, 96, 0);
    AVBased::IRawVideoFrame* current = frame.get();
    proc.ProcFrame(current);
    log().clear();
    proc.SetPath(blue.c_str());
    // Back to the source frame, since the earlier call left current pointing at the compositor's
    // output.
    current = frame.get();
    proc.ProcFrame(current);
    // The compositor is kept and only the layer is exchanged, under a new id. The seek is expected
    // although the time stamp is still 0: a fresh layer has to be positioned even when time has
    // not jumped.
    EXPECT_EQ(log(), (Log{"remove layer 1", "add layer " + blue + " -> 2", "seek VideoComposite 0",
                          "process VideoComposite"}));
    // Scaled from 32 x 32 to the default 64 x 64.
    EXPECT_EQ(pixel(current, 60, 60), (Bgr{255, 0, 0}));
}

// Checks that a bad file costs one attempt, passes frames through untouched and leaves a readable
// reason, and that choosing another path starts over.
TEST_F(WatermarkProcTest, ImageFileThatCannotBeShownLeavesFramesAndTellsWhy) {
    const std::string text = dir_.write("logo.png", "not a picture");
    std::string reason;
    EXPECT_FALSE(CImageWatermarkProc::CheckFile(manager(), text, &reason));
    EXPECT_NE(reason.find(text), std::string::npos) << reason;
    const std::string red = picture("red.png", "color=c=red:s=8x8");
    EXPECT_TRUE(CImageWatermarkProc::CheckFile(manager(), red, &reason));
    // CheckFile was given the recorder too; clearing here keeps its calls out of the count of "add
    // layer" lines below.
    log().clear();

    CImageWatermarkProc proc(manager());
    proc.SetEnabled(true);
    proc.SetPath(text.c_str());
    Frame frame(64, 64, 0);
    for (int i = 0; i < 3; ++i) {
        AVBased::IRawVideoFrame* current = frame.get();
        proc.ProcFrame(current);
        // The same pointer comes back, so the caller goes on with its own frame and not with a
        // null or half drawn one.
        EXPECT_EQ(current, frame.get());
    }
    EXPECT_NE(proc.GetFailure().find("not a picture or video file"), std::string::npos)
        << proc.GetFailure();
    // Tried once, not on every frame.
    EXPECT_EQ(std::count_if(log().begin(), log().end(),
                            [](const std::string& l) { return l.rfind("add layer", 0) == 0; }),
              1);
    // Another file is tried and the failure is gone.
    proc.SetPath(red.c_str());
    AVBased::IRawVideoFrame* current = frame.get();
    proc.ProcFrame(current);
    // A changed pointer is the sign that drawing works again; the old failure text must go with
    // it.
    EXPECT_NE(current, frame.get());
    EXPECT_EQ(proc.GetFailure(), "");
}

TEST_F(WatermarkProcTest, TextTagFromTheSettings) {
    CTextWatermarkProc proc(manager());
    proc.SetEnabled(true);
    proc.SetText("Hi");
    // The defaults: size 32 and a colour of two hex digits each for alpha, red, green and blue, so
    // FF 00 FF 00 is opaque green. No style word is set, which leaves the attribute empty but
    // present.
    EXPECT_EQ(proc.GetHtml(),
              "<font size=\"32\" color=\"#FF00FF00\" face=\"Times New Roman\" fontstyle=\"\">Hi"
              "</font>");
    // Style words in their fixed order whatever the setters' order.
    proc.SetBold(1);
    proc.SetUnderline(1);
    // Bold was set first yet comes last, and each word carries a trailing space that belongs to
    // the expected string.
    EXPECT_NE(proc.GetHtml().find("fontstyle=\"underline bold \""), std::string::npos);
    proc.SetItalic(1);
    proc.SetStrikeout(1);
    EXPECT_NE(proc.GetHtml().find("fontstyle=\"underline strikeline italic bold \""),
              std::string::npos);
    proc.SetAlpha(250);
    proc.SetRed(255);
    proc.SetGreen(128);
    proc.SetBlue(0);
    proc.SetFontSize(48);
    // The four channels in hex: 250 is FA, 255 is FF, 128 is 80 and 0 is 00, which gives
    // #FAFF8000.
    EXPECT_NE(proc.GetHtml().find("size=\"48\" color=\"#FAFF8000\""), std::string::npos);
    // What the user typed stays text.
    proc.SetText("a<b> & \"c\"");
    // Unescaped, the quote in this name would close the face attribute and add a second size
    // attribute to the tag.
    proc.SetFontFace("X\" size=\"1");
    EXPECT_NE(proc.GetHtml().find(">a&lt;b&gt; &amp; &quot;c&quot;</font>"), std::string::npos)
        << proc.GetHtml();
    EXPECT_NE(proc.GetHtml().find("face=\"X&quot; size=&quot;1\""), std::string::npos);
}

TEST_F(WatermarkProcTest, TextIsDrawnOnlyInsideItsMeasuredBox) {
    CTextWatermarkProc proc(manager());
    // Drops what construction logged. The text processor makes its compositor and layer there,
    // unlike the image one, which waits for the first frame.
    log().clear();
    proc.SetEnabled(true);
    proc.SetText("Tarvo \xE4\xB8\xAD\xE6\x96\x87");
    proc.SetFontFace("DejaVu Sans");
    proc.SetRed(255);
    proc.SetGreen(255);
    proc.SetBlue(255);
    proc.SetLeft(30);
    proc.SetTop(40);
    Frame frame(320, 240, 0);
    AVBased::IRawVideoFrame* current = frame.get();
    proc.ProcFrame(current);
    ASSERT_NE(current, frame.get());
    // Layer 1 already exists, so the frame only places it, refreshes it to take the new text and
    // processes. No seek is expected for text.
    EXPECT_EQ(log(), (Log{"set layer 1 at 30,40 size 65535x65535", "refresh layer 1",
                          "process VideoComposite"}));
    const int w = proc.GetTextWidth();
    const int h = proc.GetTextHeight();
    // Lower bounds and not exact sizes, because glyph metrics depend on the fonts installed.
    EXPECT_GT(w, 60);
    EXPECT_GE(h, 32);
    int inside = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Everything that is not pure black counts as drawn, faint antialiased edges included,
            // so the box has to hold those as well.
            if (pixel(current, x, y) == kBlack) {
                continue;
            }
            // ASSERT stops at the first stray pixel and names it, where EXPECT could report
            // thousands.
            ASSERT_TRUE(x >= 30 && x < 30 + w && y >= 40 && y < 40 + h) << x << "," << y;
            ++inside;
        }
    }
    // Guards against an empty success: a frame with nothing drawn would pass the loop above.
    EXPECT_GT(inside, 200);
    // Measured again the same; a text that draws nothing keeps the size.
    current = frame.get();
    proc.ProcFrame(current);
    EXPECT_EQ(proc.GetTextWidth(), w);
    // Size 0 makes the text draw nothing; the last good measurement must survive it and not fall
    // to zero.
    proc.SetFontSize(0);
    current = frame.get();
    proc.ProcFrame(current);
    EXPECT_EQ(proc.GetTextWidth(), w);
    EXPECT_EQ(proc.GetTextHeight(), h);
}

TEST_F(WatermarkProcTest, EmptyOrDisabledTextSkipsTheFrame) {
    CTextWatermarkProc proc(manager());
    log().clear();
    Frame frame(64, 64, 0);
    // Each row breaks one condition only: enabled with no text, then text while disabled.
    for (const auto& [enabled, text] : {std::pair{true, ""}, {false, "Hi"}}) {
        proc.SetEnabled(enabled);
        proc.SetText(text);
        AVBased::IRawVideoFrame* current = frame.get();
        proc.ProcFrame(current);
        EXPECT_EQ(current, frame.get());
    }
    EXPECT_TRUE(log().empty());
    // No frame was drawn, so nothing has been measured and the width is still 0.
    EXPECT_EQ(proc.GetTextWidth(), 0);
}

// The preview's watermark steps with the pages' values: the image, then the
// text over it, each inside its own box (the boxes the marker frames).
TEST_F(WatermarkProcTest, PreviewStepDrawsBothWatermarksInTheirBoxes) {
    const std::string red = picture("red.png", "color=c=red:s=64x64");
    ASSERT_FALSE(red.empty());
    WatermarkPreviewStep step(manager());
    ImageWatermarkSettings image;
    image.enabled = true;
    image.path = QString::fromStdString(red);
    image.left = 10;
    image.top = 10;
    TextWatermarkSettings text;
    text.enabled = true;
    text.text = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 Tarvo");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.left = 100;
    text.top = 150;
    text.red = text.green = text.blue = 255;
    Frame frame(320, 240, 0);
    AVBased::IRawVideoFrame* current = frame.get();
    // Both steps may replace current, the text step working on the image step's output, so the
    // checks below read the final picture.
    step.Apply(image, text, current);
    EXPECT_TRUE(step.ImageFailure().isEmpty());
    EXPECT_EQ(pixel(current, 10, 10), kRed);
    EXPECT_EQ(pixel(current, 73, 73), kRed);
    // A point between the two boxes: the image ends at 73 and the text starts at row 150.
    EXPECT_EQ(pixel(current, 100, 100), kBlack);
    const QRect imageBox = WatermarkPreviewStep::ImageBox(image);
    // ImageBox follows from the settings alone and is static, while TextBox is asked of the step,
    // after Apply has run with the same settings.
    const QRect textBox = step.TextBox(text);
    EXPECT_EQ(imageBox, QRect(10, 10, 64, 64));
    EXPECT_EQ(textBox.topLeft(), QPoint(100, 150));
    EXPECT_GT(textBox.width(), 60);
    int inText = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (pixel(current, x, y) == kBlack) {
                continue;
            }
            // The boxes cannot overlap here, as the image ends at row 73, so a pixel counted in
            // the text box is text and not image.
            ASSERT_TRUE(imageBox.contains(x, y) || textBox.contains(x, y)) << x << "," << y;
            inText += textBox.contains(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(inText, 100);
    // Both off: the frame passes as it came.
    image.enabled = text.enabled = false;
    current = frame.get();
    step.Apply(image, text, current);
    EXPECT_EQ(current, frame.get());
}
