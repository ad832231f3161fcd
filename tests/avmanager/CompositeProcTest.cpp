// The AV manager's "VideoComposite" compositor and "SimpleHTMLTextImporter"
// through their interfaces, as the editor's watermark processors use them:
// picture and text layers over RGB32 frames, their places, transparency and
// windows, the measured text, and the files and ids they refuse.
#include <gtest/gtest.h>

#include <string>

#include "AVBased.h"
#include "EngineHandles.h"
#include "TarvoErrors.h"
#include "TestMedia.h"
#include "TestSupport.h"
#include "VideoFrame.h"

using namespace EngineHandles;
using AVBased::OverlayItemInfo;
using enginecommon::VideoFrame;

namespace {

// The fields stand in the byte order of an RGB32 pixel. They are ints so that same() can subtract
// them without wrapping around.
struct Bgra {
    int b = 0, g = 0, r = 0;
};

// Makes a frame of one opaque colour, stamped with timeMs, which the layer windows are compared
// against.
std::unique_ptr<VideoFrame> frameOf(int width, int height, Bgra fill, int timeMs = 0) {
    std::unique_ptr<VideoFrame> frame =
        VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, width, height);
    const VideoFrame::Plane& plane = frame->planes().front();
    for (int y = 0; y < height; ++y) {
        // Rows are pitch bytes apart, which may be more than the 4 * width bytes of their pixels,
        // so each row's start is computed anew.
        uint8_t* p = plane.data + static_cast<ptrdiff_t>(y) * plane.pitch;
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(fill.b);
            p[1] = static_cast<uint8_t>(fill.g);
            p[2] = static_cast<uint8_t>(fill.r);
            p[3] = 255;
        }
    }
    frame->SetTimeStamp(timeMs);
    return frame;
}

// Leaves out the fourth byte, so comparisons look at colour alone. Nothing checks x and y here;
// the caller keeps them inside the frame. With a pitch of 640, the pixel at (10, 10) is read from
// byte 6440.
Bgra pixel(AVBased::IRawVideoFrame* frame, int x, int y) {
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    const uint8_t* p = data + static_cast<ptrdiff_t>(y) * pitch + 4 * x;
    return {p[0], p[1], p[2]};
}

// The tolerance holds for each channel by itself and is not a sum over the three.
bool same(const Bgra& a, const Bgra& b, int tolerance = 0) {
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.r - b.r) <= tolerance;
}

const Bgra kRed{0, 0, 255};
const Bgra kBlue{255, 0, 0};
const Bgra kBlack{0, 0, 0};

// The picture is made at the first call and shared by the tests after it. The folder is static
// too, and is declared first, so the file stays until the program ends. When ffmpeg fails the path
// is empty, which the tests check before they use it.
const std::string& redPng() {
    static TestSupport::TempDir folder;
    static const std::string path = [] {
        const std::string file = folder.file("red64.png");
        return TestMedia::ffmpeg("-f lavfi -i color=c=red:s=64x64,format=rgb24 -frames:v 1 " + file) ? file
                                                                                       : "";
    }();
    return path;
}

// Sets the place alone; size, window and transparency keep the defaults of OverlayItemInfo. The
// fields have 16 bits, so places must lie between -32768 and 32767.
OverlayItemInfo placedAt(int left, int top) {
    OverlayItemInfo p;
    p.left = static_cast<int16_t>(left);
    p.top = static_cast<int16_t>(top);
    return p;
}

AVBased::IAVComposite* composite(AVBased::IAVFrameProc* proc) {
    return static_cast<AVBased::IAVComposite*>(
        proc->GetInterface(AVBased::AVPROC_INTERFACE_COMPOSITE));
}

// Fully white text, so that every drawn pixel stands out against the black frames.
const char kTag[] =
    "<font size=\"32\" color=\"#FFFFFFFF\" face=\"DejaVu Sans\" fontstyle=\"\">Tarvo</font>";

// The size the text importer measures for html.
std::pair<int, int> measured(AVBased::IAVManager* manager, const char* html) {
    // Any step that fails leads to {0, 0}, so a caller has to check the width before it trusts the
    // box.
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_HTML_TEXT));
    SourcePtr source(importer ? importer->CreateRawSource(0, -1, -1) : nullptr);
    if (!source) {
        return {0, 0};
    }
    auto* render = static_cast<AVBased::ISimpleHTMLRender*>(
        source->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
    AVBased::ReadFrameResult result;
    // The text has to be set before the read, because a source without a text delivers no frame.
    if (!render || !render->SetHTML(html) ||
        !source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
        return {0, 0};
    }
    int w = 0, h = 0;
    // The delivered frame is just as large as the text, so its size is the measurement. It is
    // copied out as plain numbers before the source is released.
    result.frame->GetSize(&w, &h);
    return {w, h};
}

}  // namespace

TEST(VideoComposite, PictureLayerAtItsPlaceOnACopyOrInPlace) {
    ASSERT_FALSE(redPng().empty());
    ManagerPtr manager = makeManager();
    ProcPtr proc(manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE));
    ASSERT_TRUE(proc) << GetTarvoException()->GetMessage();
    AVBased::IAVComposite* layers = composite(proc.get());
    ASSERT_NE(layers, nullptr);
    OverlayItemInfo p = placedAt(10, 10);
    // 64 pixels from 10 on reach to 73, so below 73 is still red and 74 is black.
    p.width = p.height = 64;
    const int id = layers->AddLayer(redPng().c_str(), &p);
    ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
    std::unique_ptr<VideoFrame> frame = frameOf(160, 120, kBlack);
    const AVBased::AVProcFrameOption origin;
    AVBased::IRawVideoFrame* out =
        proc->Process(&origin, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
    ASSERT_NE(out, nullptr) << GetTarvoException()->GetMessage();
    // Process answers with a frame of its own, which is why the black frame can be used again
    // below.
    EXPECT_NE(out, frame.get());
    EXPECT_TRUE(same(pixel(out, 10, 10), kRed));
    EXPECT_TRUE(same(pixel(out, 73, 73), kRed));
    EXPECT_TRUE(same(pixel(out, 100, 100), kBlack));
    EXPECT_TRUE(same(pixel(out, 74, 40), kBlack));
    EXPECT_TRUE(same(pixel(frame.get(), 40, 40), kBlack));  // the caller's frame stays
    // The frame's place shifts the layers; in place draws into the frame.
    AVBased::AVProcFrameOption shifted;
    // The option tells where the frame lies, so a layer at 10 is drawn at 10 - 10 = 0 and covers 0
    // to 63 of this frame.
    shifted.x = 10;
    shifted.y = 10;
    EXPECT_TRUE(proc->ProcessInPlace(&shifted, AVBased::IAVFrameProc::PROCESS_COMPOSITE,
                                     frame.get()));
    EXPECT_TRUE(same(pixel(frame.get(), 0, 0), kRed));
    EXPECT_TRUE(same(pixel(frame.get(), 63, 63), kRed));
    EXPECT_TRUE(same(pixel(frame.get(), 64, 64), kBlack));
    // Placement read back and changed.
    OverlayItemInfo read;
    // The placement is read first and then changed in two fields, so the others go back into
    // SetLayer as they were.
    ASSERT_TRUE(layers->GetLayer(id, &read));
    EXPECT_EQ(read.left, 10);
    read.left = 100;
    read.transparency = 50;
    ASSERT_TRUE(layers->SetLayer(id, &read));
    std::unique_ptr<VideoFrame> blue = frameOf(160, 120, kBlue);
    out = proc->Process(&origin, AVBased::IAVFrameProc::PROCESS_COMPOSITE, blue.get());
    // The layer now starts at x = 100, so 120 is inside it and 40 is not. At a transparency of 50,
    // half of red and half of blue give about 127.5 each; the tolerance of 2 leaves room for
    // rounding.
    EXPECT_TRUE(same(pixel(out, 120, 40), Bgra{128, 0, 128}, 2));
    EXPECT_TRUE(same(pixel(out, 40, 40), kBlue));
}

TEST(VideoComposite, LayerShowsOnlyInItsWindow) {
    ASSERT_FALSE(redPng().empty());
    ManagerPtr manager = makeManager();
    ProcPtr proc(manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE));
    OverlayItemInfo p = placedAt(0, 0);
    p.startTimeMs = 1000;
    p.endTimeMs = 2000;
    ASSERT_GE(composite(proc.get())->AddLayer(redPng().c_str(), &p), 0);
    // The window includes its start and excludes its end: 1000 shows the layer and 2000 does not.
    // 1960 is the last picture before the end at 40 ms a picture.
    for (const auto& [ms, shown] : {std::pair{0, false}, {1000, true}, {1960, true}, {2000, false}}) {
        std::unique_ptr<VideoFrame> frame = frameOf(96, 96, kBlack, ms);
        AVBased::IRawVideoFrame* out =
            proc->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
        ASSERT_NE(out, nullptr);
        // The time stamp has to survive the compositing, whether a layer was drawn or not.
        EXPECT_EQ(out->GetTimeStamp(), ms);
        EXPECT_EQ(same(pixel(out, 20, 20), kRed), shown) << ms;
    }
}

TEST(VideoComposite, TextLayerChangesPixelsOnlyInsideItsMeasuredBox) {
    ManagerPtr manager = makeManager();
    ProcPtr proc(manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE));
    AVBased::IAVComposite* layers = composite(proc.get());
    OverlayItemInfo p = placedAt(30, 40);
    // A text layer is marked by this flag and a fixed URL in place of a file; its text comes
    // later, through the layer's own source.
    p.textLayer = 1;
    const int id = layers->AddLayer(AVBased::HTML_TEXT_LAYER_URL, &p);
    ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
    AVBased::IAVSource* source = layers->GetLayerSource(id);
    ASSERT_NE(source, nullptr);
    auto* render = static_cast<AVBased::ISimpleHTMLRender*>(
        source->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(render->SetHTML(kTag)) << GetTarvoException()->GetMessage();
    EXPECT_TRUE(layers->RefreshLayer(id));
    // The box is measured by a separate importer, so the test compares the compositor with a
    // second, independent use of the text renderer.
    const auto [w, h] = measured(manager.get(), kTag);
    ASSERT_GT(w, 0);
    std::unique_ptr<VideoFrame> frame = frameOf(320, 240, kBlack);
    AVBased::IRawVideoFrame* out =
        proc->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
    ASSERT_NE(out, nullptr);
    // Every pixel of the frame is visited, and the first changed one outside the box from (30, 40)
    // to (30 + w, 40 + h) ends the test.
    int changed = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (!same(pixel(out, x, y), kBlack)) {
                ASSERT_TRUE(x >= 30 && x < 30 + w && y >= 40 && y < 40 + h)
                    << x << "," << y << " outside " << w << "x" << h;
                ++changed;
            }
        }
    }
    // Staying inside the box would also hold if nothing were drawn, so a fair number of changed
    // pixels is required too.
    EXPECT_GT(changed, 200);
    // An empty text draws nothing; a bad tag is refused and the text stays.
    EXPECT_FALSE(render->SetHTML("<font color=\"white\">x</font>"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    // The same frame serves again: it is still black because Process draws on a copy.
    out = proc->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
    int stillChanged = 0;
    for (int y = 40; y < 40 + h; ++y) {
        for (int x = 30; x < 30 + w; ++x) {
            stillChanged += same(pixel(out, x, y), kBlack) ? 0 : 1;
        }
    }
    // An equal count shows that the refused text neither replaced nor erased the earlier one.
    EXPECT_EQ(stillChanged, changed);
    ASSERT_TRUE(render->SetHTML("<font size=\"32\" color=\"#FFFFFFFF\"></font>"));
    out = proc->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
    // Looks at every second pixel both ways, 19200 of 76800, which is enough to notice any text
    // left over.
    for (int y = 0; y < 240; y += 2) {
        for (int x = 0; x < 320; x += 2) {
            ASSERT_TRUE(same(pixel(out, x, y), kBlack)) << x << "," << y;
        }
    }
}

TEST(VideoComposite, RefusesFilesAndIdsWithTheReason) {
    ManagerPtr manager = makeManager();
    ProcPtr proc(manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE));
    AVBased::IAVComposite* layers = composite(proc.get());
    TestSupport::TempDir dir;
    // This file exists and has a picture's name, so it is the content that gets refused. The
    // missing file below fails earlier, in the system call, and so gets another code.
    const std::string text = dir.write("logo.png", "not a picture");
    const OverlayItemInfo p;
    EXPECT_EQ(layers->AddLayer(text.c_str(), &p), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_FORMAT);
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(text), std::string::npos);
    EXPECT_EQ(layers->AddLayer(dir.file("gone.png").c_str(), &p), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_SYSTEM_CALL);
    EXPECT_EQ(layers->AddLayer(nullptr, &p), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    OverlayItemInfo read;
    // All the additions so far were refused, so there is no layer yet and 3 cannot be a valid id.
    EXPECT_FALSE(layers->GetLayer(3, &read));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_INDEX);
    EXPECT_FALSE(layers->RemoveLayer(3));
    ASSERT_FALSE(redPng().empty());
    const int picture = layers->AddLayer(redPng().c_str(), &p);
    ASSERT_GE(picture, 0);
    EXPECT_EQ(layers->GetLayerSource(picture), nullptr);  // only texts have a source
    EXPECT_TRUE(layers->RemoveLayer(picture));
    // The id is spent after the first removal, so the second one must be refused.
    EXPECT_FALSE(layers->RemoveLayer(picture));
}

// Follows one source through its states: without a text it is at its end, setting a text or
// seeking readies one frame, and reading that frame brings it to its end again.
TEST(HtmlTextImporter, DeliversTheMeasuredTextOncePerSeek) {
    ManagerPtr manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_HTML_TEXT));
    ASSERT_TRUE(importer) << GetTarvoException()->GetMessage();
    EXPECT_EQ(importer->GetMovieCount(), 1);
    SourcePtr source(importer->CreateRawSource(0, -1, -1));
    ASSERT_TRUE(source);
    auto* render = static_cast<AVBased::ISimpleHTMLRender*>(
        source->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
    ASSERT_NE(render, nullptr);
    AVBased::ReadFrameResult result;
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));  // nothing set
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_END_OF_DATA);
    ASSERT_TRUE(render->SetHTML(kTag));
    // Cleared between reads so that the checks see what this read filled in, not what an earlier
    // one left.
    result = {};
    ASSERT_TRUE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    EXPECT_EQ(result.status, AVBased::ReadFrameResult::STATUS_DELIVERED);
    ASSERT_NE(result.frame, nullptr);
    EXPECT_EQ(result.frame->GetPixelFormat(), AVBased::PIXEL_FORMAT_RGB32);
    int w = 0, h = 0;
    result.frame->GetSize(&w, &h);
    // The bounds are loose because the exact size depends on the font; the height must at least
    // reach the font size of 32.
    EXPECT_GT(w, 40);
    EXPECT_GE(h, 32);
    // Without this reset the frame of the read before would still be in result, and the check for
    // null below would fail.
    result = {};
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    EXPECT_EQ(result.frame, nullptr);
    // Seeking brings back the same text, so the second frame must be as wide as the first.
    EXPECT_TRUE(source->Seek(0));
    ASSERT_TRUE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    int w2 = 0, h2 = 0;
    result.frame->GetSize(&w2, &h2);
    EXPECT_EQ(w2, w);
    // A longer text measures wider; sound is refused; an empty text ends.
    ASSERT_TRUE(render->SetHTML(
        "<font size=\"32\" color=\"#FFFFFFFF\" face=\"DejaVu Sans\">Tarvo Tarvo</font>"));
    result = {};
    // No seek comes before this read: the new text alone makes the source deliver again.
    ASSERT_TRUE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    result.frame->GetSize(&w2, &h2);
    EXPECT_GT(w2, w);
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_AUDIO, -1));
    ASSERT_TRUE(render->SetHTML("<font size=\"32\"></font>"));
    // An empty text is accepted by SetHTML but yields no frame, unlike a bad tag, which SetHTML
    // itself refuses.
    EXPECT_FALSE(source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1));
    // The importer has a single movie, so 0 is the only valid index.
    EXPECT_EQ(importer->CreateRawSource(1, -1, -1), nullptr);
}
