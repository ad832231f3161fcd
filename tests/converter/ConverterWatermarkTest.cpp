// Watermarks of timeline items rendered into the output for real: a picture
// at its place, transparency, a text only inside its measured box, time
// windows, merged items each with their own, the same pixels as the
// editor's compositor draws, and watermark files that cannot be shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>

#include "AVBased.h"
#include "ConverterKit.h"
#include "EngineHandles.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"
#include "TimelineKit.h"
#include "VideoFrame.h"

using namespace ConverterKit;
using namespace TimelineKit;
using AVBased::OverlayItemInfo;
using MediaSamples::Picture;
using MediaSamples::Rgb;

namespace {

// measuredText and textAt both use this one markup, so the box that is measured belongs to the
// very text that is drawn.
const char kText[] =
    "<font size=\"40\" color=\"#FFFFFFFF\" face=\"DejaVu Sans\" fontstyle=\"bold \">"
    "Tarvo \xE4\xB8\xAD\xE6\x96\x87</font>";

// Each channel is judged on its own and the limit itself still passes: against {128, 0, 128} with
// a tolerance of 30, red may lie from 98 to 158 and green up to 30. The tolerances leave room for
// what lossy encoding does to a colour.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The colours of the two samples: the red picture lies over the blue clip, so a pixel near neither
// of them is a mix or an edge.
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// An overlay of the red sample in a 64x64 box, so at 10,10 it covers pixels 10 to 73 both ways.
// Transparency 0 is opaque and 50 is expected to mix evenly with the clip. Positions are narrowed
// to 16 bits and have to fit there.
enginetimeline::Overlay picture(int left, int top, int transparency = 0) {
    enginetimeline::Overlay o;
    o.url = MediaSamples::redPicture();
    o.placement.reserved2 = 1;
    o.placement.left = static_cast<int16_t>(left);
    o.placement.top = static_cast<int16_t>(top);
    o.placement.width = 64;
    o.placement.height = 64;
    o.placement.transparency = transparency;
    return o;
}

// Sets no width or height, unlike picture(): the extent of a text comes from its rendering, which
// is why the box test asks measuredText for it.
enginetimeline::Overlay textAt(int left, int top) {
    enginetimeline::Overlay o;
    o.url = AVBased::HTML_TEXT_LAYER_URL;
    o.html = kText;
    o.placement.textLayer = 1;
    o.placement.reserved2 = 1;
    o.placement.left = static_cast<int16_t>(left);
    o.placement.top = static_cast<int16_t>(top);
    return o;
}

// The output's picture at seconds of a one-item timeline over the blue clip.
Picture converted(const std::vector<enginetimeline::Overlay>& overlays, double at,
                  const TestSupport::TempDir& dir, const std::string& name = "out.mp4") {
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(MediaSamples::blueClip()));
    timeline.items.back().overlays = overlays;
    const std::string output = dir.file(name);
    // The timeline file takes its name from the output, so two conversions in one folder, like
    // plain.mp4 and text.mp4, each keep their own.
    const Outcome o = convert(save(timeline, dir.path(), name + ".seix"), output);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a Picture. After a failed conversion the picture is therefore
    // still asked for.
    EXPECT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    return MediaSamples::pictureAt(output, at);
}

// The size of the text as the editor measures it.
std::pair<int, int> measuredText() {
    // Manager, importer and source are declared in the order they are made from each other, so C++
    // destroys them the other way round, the source first.
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_HTML_TEXT));
    EngineHandles::SourcePtr source(importer ? importer->CreateRawSource(0, -1, -1) : nullptr);
    if (!source) {
        // A size of 0x0 tells the caller of failure; the test's check that the width is above 0
        // turns it into a failed test.
        return {0, 0};
    }
    auto* render = static_cast<AVBased::ISimpleHTMLRender*>(
        source->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
    AVBased::ReadFrameResult result;
    // The HTML has to be set before the frame is read, since the frame's size is the answer sought
    // here.
    if (!render->SetHTML(kText) || !source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1)) {
        return {0, 0};
    }
    int w = 0, h = 0;
    result.frame->GetSize(&w, &h);
    return {w, h};
}

// With TARVO_SCREENSHOTS naming a folder: the editor's picture and the
// converted one side by side, for a person to look at.
void savePictures(AVBased::IRawVideoFrame* preview, const Picture& out) {
    // Unset and empty are the same here, so an ordinary run writes no picture.
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty()) {
        return;
    }
    int lineBytes = 0, pitch = 0, lines = 0;
    // Both loops below run over the size of out, so preview has to be at least as large.
    const uint8_t* shown = preview->GetPlane(0, &lineBytes, &pitch, &lines);
    // Two pictures with a white gap of 8 pixels: at a width of 320 the image is 648 wide and the
    // converted half starts at column 328.
    QImage both(out.width * 2 + 8, out.height, QImage::Format_RGB32);
    both.fill(Qt::white);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Rows are stepped by the pitch, as they may be padded beyond 4 bytes a pixel. The
            // bytes lie blue, green, red, hence p[2] goes first into qRgb.
            const uint8_t* p = shown + static_cast<ptrdiff_t>(y) * pitch + 4 * x;
            both.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            const Rgb c = out.at(x, y);
            both.setPixel(out.width + 8 + x, y, qRgb(c.r, c.g, c.b));
        }
    }
    both.save(folder + QStringLiteral("/preview_and_converted.png"));
}

}  // namespace

TEST(ConverterWatermark, RedPictureAtItsPlaceAndNowhereElse) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    ASSERT_FALSE(MediaSamples::redPicture().empty());
    TestSupport::TempDir dir;
    const Picture p = converted({picture(10, 10)}, 1.0, dir);
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 240);
    // The mean covers 14 to 69, a few pixels inside the picture's 10 to 73, so edges blurred by
    // the encoder do not count and the tolerance can be tighter than for the corners.
    EXPECT_TRUE(near(p.mean(14, 14, 56, 56), kRed, 40)) << text(p.mean(14, 14, 56, 56));
    // Pixels at the corners share their coding blocks with the blue around them, so they get the
    // wider tolerance of 70. That still tells red from blue, which are 255 apart in two channels.
    EXPECT_TRUE(near(p.at(10, 10), kRed, 70)) << text(p.at(10, 10));
    EXPECT_TRUE(near(p.at(72, 72), kRed, 70)) << text(p.at(72, 72));
    EXPECT_TRUE(near(p.at(100, 100), kBlue, 40)) << text(p.at(100, 100));
    // Strips to the right of the picture (from column 80) and below it (from row 80) must still be
    // the clip's blue; a picture drawn too large or moved would colour them.
    EXPECT_TRUE(near(p.mean(80, 10, 40, 60), kBlue, 40));
    EXPECT_TRUE(near(p.mean(10, 80, 60, 40), kBlue, 40));
}

TEST(ConverterWatermark, HalfTransparencyMixesTheColours) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    TestSupport::TempDir dir;
    const Picture p = converted({picture(100, 100, 50)}, 1.0, dir);
    const Rgb mixed = p.mean(110, 110, 44, 44);
    // Half of red 255 and half of blue 255 give about 128 each. An opaque picture would miss by
    // 127 in red, and one not drawn at all by 128, both far beyond 30.
    EXPECT_TRUE(near(mixed, Rgb{128, 0, 128}, 30)) << text(mixed);
    EXPECT_TRUE(near(p.mean(10, 10, 40, 40), kBlue, 40));
}

TEST(ConverterWatermark, TextChangesPixelsOnlyInsideItsMeasuredBox) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    const auto [w, h] = measuredText();
    ASSERT_GT(w, 0);
    TestSupport::TempDir dir;
    // The comparison is with a conversion without overlays and not with the source, so what
    // encoding does to the blue clip is in both pictures and does not count as text.
    const Picture plain = converted({}, 1.0, dir, "plain.mp4");
    const Picture marked = converted({textAt(40, 60)}, 1.0, dir, "text.mp4");
    ASSERT_EQ(plain.width, marked.width);
    // Blocks of the encoded picture may smear an edge by a few pixels.
    const int margin = 4;
    int inside = 0;
    for (int y = 0; y < marked.height; ++y) {
        for (int x = 0; x < marked.width; ++x) {
            if (near(marked.at(x, y), plain.at(x, y), 40)) {
                continue;
            }
            // ASSERT ends the test at the first stray pixel, so a misplaced text gives one message
            // instead of thousands. With a box 200 wide, columns 36 to 243 may change.
            ASSERT_TRUE(x >= 40 - margin && x < 40 + w + margin && y >= 60 - margin &&
                        y < 60 + h + margin)
                << "changed at " << x << "," << y << " box " << w << "x" << h;
            ++inside;
        }
    }
    // Without this count a text that was never drawn would pass, as no pixel would then have
    // changed outside the box.
    EXPECT_GT(inside, 300);
}

TEST(ConverterWatermark, ShowsOnlyInItsTimeWindow) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    TestSupport::TempDir dir;
    enginetimeline::Overlay o = picture(100, 100);
    o.placement.startTimeMs = 600;
    o.placement.endTimeMs = 1300;
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(MediaSamples::blueClip()));
    timeline.items.back().overlays = {o};
    const std::string output = dir.file("window.mp4");
    const Outcome outcome = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(outcome.state, AVBased::CONVERT_TASK_FINISHED) << outcome.log;
    // Each moment is at least 100 ms away from an end of the window (0.7 s after 0.6 s, 1.2 s
    // before 1.3 s), so rounding to whole pictures cannot turn the result.
    for (const auto& [seconds, shown] :
         {std::pair{0.3, false}, {0.7, true}, {1.2, true}, {1.6, false}}) {
        const Rgb mean = MediaSamples::pictureAt(output, seconds).mean(110, 110, 44, 44);
        // Compares the finding with shown instead of only expecting red, so the same line proves
        // the picture absent before and after its window.
        EXPECT_EQ(near(mean, kRed, 40), shown) << seconds << " s " << text(mean);
    }
}

TEST(ConverterWatermark, MergedItemsKeepTheirOwnWatermarksAndWindows) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    TestSupport::TempDir dir;
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(MediaSamples::blueClip(), 0, 1000));
    // This overlay has no window of its own, so only the end of its item takes it away, which the
    // probe at 1.1 s checks.
    timeline.items.back().overlays = {picture(10, 10)};
    // The second item starts 1 s into its source: its window counts in
    // source time, so 1.2 s to 1.6 s of the source is 0.2 s to 0.6 s of
    // the item, 1.2 s to 1.6 s of the output.
    timeline.items.push_back(item(MediaSamples::blueClip(), 1000, 2000));
    enginetimeline::Overlay late = picture(200, 100);
    late.placement.startTimeMs = 1200;
    late.placement.endTimeMs = 1600;
    timeline.items.back().overlays = {late};
    const std::string output = dir.file("merged.mp4");
    const Outcome outcome = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(outcome.state, AVBased::CONVERT_TASK_FINISHED) << outcome.log;
    struct Probe {
        double seconds;
        bool first, second;
    };
    // Output at 1.1 s is 1.1 s of the second source, before the window; 1.4 s is inside and 1.8 s
    // after it. Were the window counted from the item's start, it would open at 2.2 s of the
    // output and the probe at 1.4 s would fail.
    for (const Probe& probe : {Probe{0.5, true, false}, Probe{1.1, false, false},
                               Probe{1.4, false, true}, Probe{1.8, false, false}}) {
        const Picture p = MediaSamples::pictureAt(output, probe.seconds);
        EXPECT_EQ(near(p.mean(20, 20, 44, 44), kRed, 40), probe.first) << probe.seconds;
        EXPECT_EQ(near(p.mean(210, 110, 44, 44), kRed, 40), probe.second) << probe.seconds;
    }
}

TEST(ConverterWatermark, OutputShowsWhatTheEditorsCompositorDraws) {
    ASSERT_FALSE(MediaSamples::edgeClip().empty());
    TestSupport::TempDir dir;
    // The two lie apart, the picture on rows 20 to 83 and the text from row 150 on, so the colour
    // check at the end sees the picture alone.
    const std::vector<enginetimeline::Overlay> overlays = {picture(130, 20, 30), textAt(20, 150)};
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(MediaSamples::edgeClip()));
    timeline.items.back().overlays = overlays;
    const std::string output = dir.file("same.mp4");
    const Outcome outcome = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(outcome.state, AVBased::CONVERT_TASK_FINISHED) << outcome.log;

    // The editor's way: the source picture as the player hands it (RGB32),
    // through the AV manager's compositor with the same layers.
    const Picture source = MediaSamples::pictureAt(MediaSamples::edgeClip(), 1.0);
    ASSERT_FALSE(source.empty());
    std::unique_ptr<enginecommon::VideoFrame> frame = enginecommon::VideoFrame::allocate(
        AVBased::PIXEL_FORMAT_RGB32, source.width, source.height);
    const enginecommon::VideoFrame::Plane& plane = frame->planes().front();
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            uint8_t* bgra = plane.data + static_cast<ptrdiff_t>(y) * plane.pitch + 4 * x;
            const Rgb c = source.at(x, y);
            bgra[0] = static_cast<uint8_t>(c.b);
            bgra[1] = static_cast<uint8_t>(c.g);
            bgra[2] = static_cast<uint8_t>(c.r);
            // Opaque alpha, as the source picture is the ground on which the layers are mixed.
            bgra[3] = 255;
        }
    }
    // The same moment as the 1.0 s at which the source and the output are read.
    frame->SetTimeStamp(1000);
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    EngineHandles::ProcPtr proc(manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE));
    auto* layers = static_cast<AVBased::IAVComposite*>(
        proc->GetInterface(AVBased::AVPROC_INTERFACE_COMPOSITE));
    for (const enginetimeline::Overlay& o : overlays) {
        const int id = layers->AddLayer(o.url.c_str(), &o.placement);
        ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
        // Only the text overlay carries HTML. It is handed to the renderer of the layer's own
        // source, so it can be set only once AddLayer has made the layer, and must be set before
        // Process draws.
        if (!o.html.empty()) {
            auto* render = static_cast<AVBased::ISimpleHTMLRender*>(
                layers->GetLayerSource(id)->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
            ASSERT_TRUE(render->SetHTML(o.html.c_str()));
        }
    }
    AVBased::IRawVideoFrame* preview =
        proc->Process(nullptr, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame.get());
    ASSERT_NE(preview, nullptr);
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* shown = preview->GetPlane(0, &lineBytes, &pitch, &lines);

    const Picture out = MediaSamples::pictureAt(output, 1.0);
    ASSERT_EQ(out.width, source.width);
    savePictures(preview, out);
    long difference = 0;
    long changedByWatermarks = 0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = shown + static_cast<ptrdiff_t>(y) * pitch + 4 * x;
            const Rgb expected{p[2], p[1], p[0]};
            const Rgb got = out.at(x, y);
            difference += std::abs(expected.r - got.r) + std::abs(expected.g - got.g) +
                          std::abs(expected.b - got.b);
            // Counts pixels where the compositor's picture differs from the bare source. If
            // neither road drew a watermark, the mean difference would be small too, and this
            // count alone would fail.
            changedByWatermarks += near(expected, source.at(x, y), 30) ? 0 : 1;
        }
    }
    // Mean error per channel: at 320x240 there are 230400 channel values, so a limit of 4.0 allows
    // a sum of 921600. Small coding errors everywhere pass, while the smaller area of a watermark
    // needs the separate colour check below.
    const double meanDifference = static_cast<double>(difference) / (out.width * out.height * 3);
    EXPECT_LT(meanDifference, 4.0);
    EXPECT_GT(changedByWatermarks, 3000);
    // The half-transparent picture's colour in both.
    const uint8_t* logo = shown + static_cast<ptrdiff_t>(50) * pitch + 4 * 160;
    // The single pixel 160,50 lies near the middle of the picture, which covers 130 to 193 by 20
    // to 83. The output gives its mean over 10x10 pixels around it, which evens out coding noise
    // and permits a tolerance of 12.
    EXPECT_TRUE(near(out.mean(155, 45, 10, 10), Rgb{logo[2], logo[1], logo[0]}, 12))
        << text(out.mean(155, 45, 10, 10));
}

TEST(ConverterWatermark, FileThatIsNoPictureFailsTheTaskAtItsStart) {
    ASSERT_FALSE(MediaSamples::blueClip().empty());
    TestSupport::TempDir dir;
    const std::string notPicture = dir.write("logo.png", "not a picture\n");
    // Two ways to be no picture: a file with other content and a folder, both named like a PNG, so
    // the name alone must not be enough.
    for (const std::string& url : {notPicture, dir.mkdir("folder.png")}) {
        enginetimeline::Overlay o = picture(10, 10);
        o.url = url;
        enginetimeline::Timeline timeline;
        timeline.items.push_back(item(MediaSamples::blueClip()));
        timeline.items.back().overlays = {o};
        const std::string output = dir.file("refused.mp4");
        const Outcome outcome = convert(save(timeline, dir.path()), output);
        EXPECT_EQ(outcome.state, AVBased::CONVERT_TASK_ERROR) << url;
        // The log has to name the refused file, so that a user with several watermarks can tell
        // which one stopped the task.
        EXPECT_NE(outcome.log.find(url), std::string::npos) << outcome.log;
        EXPECT_FALSE(MediaProbe::probe(output).readable);
        // Looks for the name anywhere in the folder's entries, so a partly written output left
        // under a longer name is found as well.
        for (const std::string& name : MediaProbe::listFolder(dir.path())) {
            EXPECT_EQ(name.find("refused"), std::string::npos) << name;
        }
    }
}
