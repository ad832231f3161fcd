// Timeline tasks rendered for real: merged items, trims, crop margins, the
// named effects, flips and turns, deinterlacing, volume, fades, replaced
// sound and burned-in subtitles, each checked on the output's pixels or
// sound; and timelines the converter must refuse (watermarks:
// ConverterWatermarkTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "AVBased/avimporter.h"
#include "AVBased/avproc.h"
#include "AVBased/timeline.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;
using namespace TimelineKit;
using MediaSamples::Picture;
using MediaSamples::Rgb;

namespace {

// The thresholds leave room for colours shifted by lossy coding, yet a mean over a box that is
// half red and half black comes to about 127 and fails, so a box must lie almost wholly inside the
// mark to count.
bool isRed(const Rgb& p) {
    return p.r > 150 && p.g < 80 && p.b < 80;
}

// Each channel is tested by itself, which is stricter than a low average: (0, 0, 100) averages 33
// but is not dark.
bool isDark(const Rgb& p) {
    return p.r < 60 && p.g < 60 && p.b < 60;
}

// Which corners of the picture hold the red mark: "TL", "TR", "BL", "BR".
std::string redCorners(const Picture& p) {
    // Names are appended in the order of the table, so a picture with several marks gives one
    // predictable string, and one with no mark gives "". Callers can therefore compare for
    // equality, which also proves that the other corners are free of red.
    std::string corners;
    const int box = 16;
    // The boxes are 16 pixels wide and sit 4 pixels in from the borders, well within the 64-pixel
    // mark. At 320x240 they start at x = 4 or 300 and y = 4 or 220; since the right and bottom
    // ones come from the picture's own size, the same table serves turned pictures of 240x320.
    const struct {
        const char* name;
        int x, y;
    } places[] = {{"TL", 4, 4},
                  {"TR", p.width - 4 - box, 4},
                  {"BL", 4, p.height - 4 - box},
                  {"BR", p.width - 4 - box, p.height - 4 - box}};
    for (const auto& place : places) {
        if (isRed(p.mean(place.x, place.y, box, box))) {
            corners += place.name;
        }
    }
    return corners;
}

// Saves the timeline into dir, converts it there to out.mp4 and returns the picture at second
// `at`. The default of 1.0 is the middle of the 2 s marked clip. A caller that passes `outcome`
// gets it even when the conversion failed, because it is filled before the state is checked.
Picture render(const enginetimeline::Timeline& timeline, const TestSupport::TempDir& dir,
               double at = 1.0, TimelineKit::Outcome* outcome = nullptr) {
    const std::string output = dir.file("out.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    if (outcome) {
        *outcome = o;
    }
    // This has to be EXPECT: googletest's ASSERT macros return without a value and do not compile
    // in a function that returns a picture. The test goes on after a failure here, which is why
    // callers check the picture with empty() before they use it.
    EXPECT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    return MediaSamples::pictureAt(output, at);
}

// One flip or turn and the result expected of it. The three property strings go into the effects
// unchanged; corners is compared with what redCorners gives, and width and height are the output's
// size, swapped when the picture is turned.
struct TurnCase {
    const char* name;
    const char* mirror;
    const char* vertical;
    const char* rotate;  // "" none, "1" left, "2" right
    const char* corners;
    int width, height;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no set-up of its own; it exists to carry the TurnCase to the test body.
class ConverterTimelineTurn : public ::testing::TestWithParam<TurnCase> {};

// One edit and the proof that it worked. edit changes the item before the timeline is saved; check
// then gets the source's picture and the output's, both taken at 1.0 s, so that a case can verify
// the source as well as the change.
struct EffectCase {
    const char* name;
    // A name and not a path, so that the clip is asked for in the test body through clipNamed and
    // not while the cases are being registered.
    const char* clip;  // "marked", "edge" or "striped"
    std::function<void(enginetimeline::Item&)> edit;
    std::function<void(const Picture& before, const Picture& after)> check;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

class ConverterTimelineEffect : public ::testing::TestWithParam<EffectCase> {};

// A name other than "edge" and "striped" falls through to the marked clip, so a misspelt name in a
// case selects that clip instead of failing.
const std::string& clipNamed(const std::string& name) {
    return name == "edge"      ? MediaSamples::edgeClip()
           : name == "striped" ? MediaSamples::stripedClip()
                               : MediaSamples::markedClip();
}

// A plain average with integer division, not weighted for the eye: pure red (255, 0, 0) gives 85,
// and the edge clip's greys 0x60 and 0xA0 give 96 and 160, the numbers the blur and sharpen cases
// compare with.
int brightness(const Rgb& p) {
    return (p.r + p.g + p.b) / 3;
}

// How much neighbouring rows differ in the middle of the picture.
double rowContrast(const Picture& p) {
    // Averages the brightness difference between each sampled pixel and the one below it. Rows
    // that alternate between black and white come near 255, a flat area near 0. The picture must
    // not be empty, or n stays 0 and there is nothing to divide by; the test checks this before it
    // calls a case.
    double sum = 0;
    int n = 0;
    // Keeping to the middle half leaves out the borders and guarantees that row y + 1 exists. At
    // 320x240 this is rows 60 to 179.
    for (int y = p.height / 4; y < p.height * 3 / 4; ++y) {
        // Every fourth column is enough, since the stripes differ from row to row; at 320x240 that
        // makes 40 samples in each row.
        for (int x = p.width / 4; x < p.width * 3 / 4; x += 4) {
            sum += std::abs(brightness(p.at(x, y)) - brightness(p.at(x, y + 1)));
            ++n;
        }
    }
    return sum / n;
}

}  // namespace

TEST(ConverterTimeline, TwoMergedItemsGiveTheSummedDuration) {
    ASSERT_FALSE(TestClips::clip().empty());
    ASSERT_FALSE(TestClips::longClip().empty());
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(TestClips::clip()));                  // 3 s, 320x240
    timeline.items.push_back(item(TestClips::longClip(), 1000, 3000));  // 2 s, 640x360
    TestSupport::TempDir dir;
    const std::string output = dir.file("merged.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, 5.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_EQ(facts.first("video")->width, 320);  // the first item's size
    EXPECT_EQ(facts.first("video")->height, 240);
    // 5 s at 25 frames a second. Counting frames shows a loss or repeat at the join that the
    // tolerance on the duration would let through.
    EXPECT_EQ(facts.first("video")->frames, 125);
    EXPECT_NEAR(facts.first("audio")->duration, 5.0, 0.1);
    // The second item's 16:9 pictures are fitted: black above and below.
    const Picture p = MediaSamples::pictureAt(output, 4.0);
    ASSERT_FALSE(p.empty());
    // At 320 wide a 16:9 picture is 180 high, which leaves 30 black rows above and below; the 12
    // rows read here lie well inside the upper bar. Second 4.0 is one second into the second item.
    EXPECT_TRUE(isDark(p.mean(0, 0, p.width, 12)));
    // Guards the check above: an output that is black all over would pass that one too.
    EXPECT_FALSE(isDark(p.mean(0, p.height / 2 - 10, p.width, 20)));
}

TEST(ConverterTimeline, EachMergedItemKeepsItsOwnEdits) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    enginetimeline::Timeline timeline;
    // The edited item comes first, so a mirror that stayed in force past its own item would show
    // in the second one.
    enginetimeline::Item mirrored = item(MediaSamples::markedClip());
    mirrored.effects.push_back(effect(AVBased::AVPROC_REVERSE, {{"mirror", "1"}}));
    timeline.items.push_back(mirrored);
    timeline.items.push_back(item(MediaSamples::markedClip()));
    TestSupport::TempDir dir;
    const std::string output = dir.file("edits.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    EXPECT_NEAR(MediaProbe::probe(output).duration, 4.0, 0.1);
    // Each item lasts 2 s, so 1.0 s and 3.0 s fall in the middle of the first and the second.
    EXPECT_EQ(redCorners(MediaSamples::pictureAt(output, 1.0)), "TR");
    EXPECT_EQ(redCorners(MediaSamples::pictureAt(output, 3.0)), "TL");
}

TEST(ConverterTimeline, TrimAndFrameRateOfOneItem) {
    ASSERT_FALSE(TestClips::longClip().empty());
    enginetimeline::Timeline timeline;
    // The rate belongs to the timeline, not to the item, and sets the output's: 3 s at 15 frames a
    // second make the 45 frames expected below.
    timeline.frameRate = 15;
    timeline.items.push_back(item(TestClips::longClip(), 2000, 5000));
    TestSupport::TempDir dir;
    const std::string output = dir.file("trim.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frameRate, "15/1");
    EXPECT_EQ(facts.first("video")->frames, 45);
}

TEST(ConverterTimeline, AudioOnlyStreamMode) {
    ASSERT_FALSE(TestClips::clip().empty());
    enginetimeline::Timeline timeline;
    // The sources have pictures, so the missing video stream in the output is the work of this
    // mode. The sound is still merged: 3 s and 1 s give 4 s.
    timeline.streamMode = AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY;
    timeline.items.push_back(item(TestClips::clip()));
    timeline.items.push_back(item(TestClips::clip(), 0, 1000));
    TestSupport::TempDir dir;
    const std::string output = dir.file("sound.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    EXPECT_FALSE(facts.first("video"));
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_NEAR(facts.duration, 4.0, 0.1);
}

TEST(ConverterTimeline, CropMarginsGiveTheCroppedSize) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    enginetimeline::Timeline timeline;
    enginetimeline::Item cropped = item(MediaSamples::markedClip());
    cropped.crop = {32, 16, 48, 24};  // left, top, right margin, bottom margin
    timeline.items.push_back(cropped);
    TestSupport::TempDir dir;
    const std::string output = dir.file("crop.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_TRUE(facts.first("video"));
    // The margins are taken off the source's 320x240, giving 240x200, and the result is not scaled
    // back up to the old size.
    EXPECT_EQ(facts.first("video")->width, 320 - 32 - 48);
    EXPECT_EQ(facts.first("video")->height, 240 - 16 - 24);
    // The 64-pixel mark lost its first 32 columns and 16 rows.
    const Picture p = MediaSamples::pictureAt(output, 1.0);
    ASSERT_FALSE(p.empty());
    // What is left of the mark is 32 columns by 48 rows. This box ends at column 26 and row 42,
    // just inside it, and the dark box below starts at column 40, just past it. Swapped left and
    // top margins would leave 48 columns of red and fail the dark check.
    EXPECT_TRUE(isRed(p.mean(2, 2, 24, 40)));
    EXPECT_TRUE(isDark(p.mean(40, 2, 16, 16)));
}

TEST_P(ConverterTimelineTurn, MovesTheMarkedCorner) {
    const TurnCase& c = GetParam();
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    enginetimeline::Timeline timeline;
    enginetimeline::Item turned = item(MediaSamples::markedClip());
    // An empty string means that the case does not use the effect at all, while "0" is passed on
    // as a value. "Mirror" thus sends vertical = "0", and "TurnLeft" adds no reverse effect.
    if (*c.mirror || *c.vertical) {
        turned.effects.push_back(
            effect(AVBased::AVPROC_REVERSE, {{"mirror", c.mirror}, {"vertical", c.vertical}}));
    }
    // Added after the flip on purpose: the order of the list is the order in which the edits are
    // expected to act, and MirrorThenTurnRight depends on it.
    if (*c.rotate) {
        turned.effects.push_back(
            effect(AVBased::AVPROC_ROTATE90, {{AVBased::AVPROC_PROP_ROTATE_DIRECTION, c.rotate}}));
    }
    timeline.items.push_back(turned);
    TestSupport::TempDir dir;
    const Picture p = render(timeline, dir);
    ASSERT_FALSE(p.empty());
    // The corner alone does not tell whether the picture's sides were swapped with the turn, so
    // the size is checked too.
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(redCorners(p), c.corners);
}

// The mark starts at the top left. MirrorThenTurnRight tells the order of the effects apart:
// mirrored first, the mark goes to TR and the right turn brings it to BR; turned first, it would
// go to TR and the mirror would bring it back to TL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterTimelineTurn,
    ::testing::Values(TurnCase{"Mirror", "1", "0", "", "TR", 320, 240},
                      TurnCase{"Vertical", "0", "1", "", "BL", 320, 240},
                      TurnCase{"Both", "1", "1", "", "BR", 320, 240},
                      TurnCase{"TurnLeft", "", "", "1", "BL", 240, 320},
                      TurnCase{"TurnRight", "", "", "2", "TR", 240, 320},
                      TurnCase{"MirrorThenTurnRight", "1", "0", "2", "BR", 240, 320}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// The clip is rendered with the one edit and compared with itself at the same moment. The edit is
// made on a local item that is added to the timeline afterwards, so changes made after push_back
// would not reach the output.
TEST_P(ConverterTimelineEffect, ChangesThePictureAsNamed) {
    const EffectCase& c = GetParam();
    const std::string& clip = clipNamed(c.clip);
    ASSERT_FALSE(clip.empty());
    enginetimeline::Timeline timeline;
    enginetimeline::Item edited = item(clip);
    c.edit(edited);
    timeline.items.push_back(edited);
    TestSupport::TempDir dir;
    const Picture after = render(timeline, dir);
    // Read at 1.0 s to match the default time of render.
    const Picture before = MediaSamples::pictureAt(clip, 1.0);
    ASSERT_FALSE(after.empty());
    ASSERT_FALSE(before.empty());
    c.check(before, after);
}

// For the marked clip, boxes starting at (8, 8) or (16, 16) lie inside the 64-pixel red mark, and
// the box at (200, 150) lies in the black area. For the edge clip, columns 159 and 160 are the
// last dark and the first light one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterTimelineEffect,
    ::testing::Values(
        EffectCase{"Brighter", "marked",
                   [](enginetimeline::Item& i) {
                       i.effects.push_back(
                           effect(AVBased::AVPROC_BRIGHTNESS_CONTRAST, {{"brightness", "50"}}));
                   },
                   [](const Picture& b, const Picture& a) {
                       // The source is checked as well, so the bright result cannot come from an
                       // area that was bright already.
                       EXPECT_LT(brightness(b.mean(200, 150, 40, 40)), 30);
                       EXPECT_GT(brightness(a.mean(200, 150, 40, 40)), 90);
                   }},
        EffectCase{
            "Gray", "marked",
            [](enginetimeline::Item& i) { i.effects.push_back(effect(AVBased::AVPROC_GRAY)); },
            [](const Picture&, const Picture& a) {
                const Rgb mark = a.mean(8, 8, 40, 40);
                // Grey means that the three channels agree; 12 levels allow for coding. The lower
                // limit further down rules out a mark that agrees merely because it has turned
                // black.
                EXPECT_NEAR(mark.r, mark.g, 12);
                EXPECT_NEAR(mark.g, mark.b, 12);
                EXPECT_GT(mark.r, 30);
            }},
        EffectCase{"FlipColor", "marked",
                   [](enginetimeline::Item& i) {
                       i.effects.push_back(effect(AVBased::AVPROC_FLIP_COLOR));
                   },
                   [](const Picture&, const Picture& a) {
                       const Rgb mark = a.mean(8, 8, 40, 40);
                       EXPECT_GT(mark.b, 150);  // red became blue
                       EXPECT_LT(mark.r, 80);
                   }},
        EffectCase{
            "Invert", "marked",
            [](enginetimeline::Item& i) { i.effects.push_back(effect(AVBased::AVPROC_INVERT)); },
            [](const Picture&, const Picture& a) {
                EXPECT_GT(brightness(a.mean(200, 150, 40, 40)), 220);  // black → white
                const Rgb mark = a.mean(8, 8, 40, 40);
                EXPECT_LT(mark.r, 80);  // red → cyan
                EXPECT_GT(mark.g, 150);
            }},
        EffectCase{
            "AgedFilm", "marked",
            [](enginetimeline::Item& i) { i.effects.push_back(effect(AVBased::AVPROC_AGED_FILM)); },
            [](const Picture&, const Picture& a) {
                // Sepia: red turns brown, its three parts in falling order.
                const Rgb mark = a.mean(16, 16, 32, 32);
                EXPECT_GT(mark.r, mark.g);
                EXPECT_GT(mark.g, mark.b);
                EXPECT_GT(mark.g, 30);
            }},
        EffectCase{"GaussBlur", "edge",
                   [](enginetimeline::Item& i) {
                       i.effects.push_back(effect(AVBased::AVPROC_GAUSS_BLUR));
                   },
                   [](const Picture& b, const Picture& a) {
                       // The hard edge at x = 160 becomes a ramp.
                       EXPECT_NEAR(brightness(b.at(159, 120)), 96, 6);
                       EXPECT_NEAR(brightness(b.at(160, 120)), 160, 6);
                       // The left side must rise by more than 8 from 96 but stay below 128, the
                       // middle of the two greys. The ramp is then still rising from left to
                       // right, not flat or reversed.
                       const int left = brightness(a.at(159, 120));
                       EXPECT_GT(left, 104);
                       EXPECT_LT(left, 128);
                       EXPECT_LT(brightness(a.at(160, 120)), 152);
                       // 120 columns from the edge the blur has nothing to mix in, so a change
                       // here would mean that the effect alters brightness in general.
                       EXPECT_NEAR(brightness(a.at(40, 120)), 96, 6);
                   }},
        EffectCase{"LaplacianSharpen", "edge",
                   [](enginetimeline::Item& i) {
                       i.effects.push_back(effect(AVBased::AVPROC_LAPLACIAN_SHARPEN));
                   },
                   [](const Picture& b, const Picture& a) {
                       // The edge overshoots on both sides; flat parts stay.
                       EXPECT_NEAR(brightness(b.at(159, 120)), 96, 6);
                       // The dark side must drop more than 12 below 96 and the light side climb
                       // more than 12 above 160. A mere copy of the edge would fail both.
                       EXPECT_LT(brightness(a.at(159, 120)), 84);
                       EXPECT_GT(brightness(a.at(160, 120)), 172);
                       EXPECT_NEAR(brightness(a.at(40, 120)), 96, 6);
                   }},
        EffectCase{"Deinterlace", "striped", [](enginetimeline::Item& i) { i.deinterlace = true; },
                   [](const Picture& b, const Picture& a) {
                       // Confirms first that the stripes are in the source as decoded; without
                       // that, the low contrast of the output would prove nothing.
                       EXPECT_GT(rowContrast(b), 150);
                       EXPECT_LT(rowContrast(a), 40);
                   }},
        EffectCase{"NoEditChangesNothing", "edge", [](enginetimeline::Item&) {},
                   [](const Picture& b, const Picture& a) {
                       // The control for the other cases: rendering without an edit keeps the
                       // greys within 6 levels, so the larger differences demanded above come from
                       // the effects and not from coding.
                       EXPECT_NEAR(brightness(a.at(158, 120)), brightness(b.at(158, 120)), 6);
                       EXPECT_NEAR(brightness(a.at(161, 120)), brightness(b.at(161, 120)), 6);
                   }}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

TEST(ConverterTimelineSound, VolumeChangesTheLevel) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    const double source = MediaSamples::soundLevel(MediaSamples::markedClip(), 0.5, 1.5);
    // The level is the divisor below; a nearly silent source would make the ratio meaningless.
    ASSERT_GT(source, 0.02);
    // One value lowers the sound and one raises it, which catches a volume that is ignored or
    // limited to 1.
    for (double volume : {0.5, 2.0}) {
        enginetimeline::Timeline timeline;
        enginetimeline::Item louder = item(MediaSamples::markedClip());
        louder.volume = volume;
        timeline.items.push_back(louder);
        TestSupport::TempDir dir;
        const std::string output = dir.file("volume.mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        // The tolerance grows with the volume: 0.45 to 0.55 is accepted for 0.5, and 1.8 to 2.2
        // for 2.0.
        EXPECT_NEAR(MediaSamples::soundLevel(output, 0.5, 1.5) / source, volume, volume * 0.1);
    }
}

TEST(ConverterTimelineSound, FadesRiseAndFallAtTheItemsEnds) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    // One item alone, and the same as the second of two merged items.
    for (bool merged : {false, true}) {
        enginetimeline::Timeline timeline;
        if (merged) {
            timeline.items.push_back(item(MediaSamples::markedClip(), 0, 1000));
        }
        enginetimeline::Item faded = item(MediaSamples::markedClip());
        faded.fadeInMs = 800;
        faded.fadeOutMs = 800;
        timeline.items.push_back(faded);
        TestSupport::TempDir dir;
        const std::string output = dir.file("fades.mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        // Where the faded item begins in the output. When merged, a fade-in timed from the start
        // of the output would be over by 0.8 s and leave the window at 1.0 s loud, so the shifted
        // windows prove that fades follow the item's own time.
        const double t0 = merged ? 1.0 : 0.0;
        const double start = MediaSamples::soundLevel(output, t0, t0 + 0.15);
        // The rise ends 0.8 s into the item and the fall begins at 1.2 s, so this window lies
        // between them at full level and serves as the measure for the other two.
        const double middle = MediaSamples::soundLevel(output, t0 + 0.9, t0 + 1.1);
        const double end = MediaSamples::soundLevel(output, t0 + 1.85, t0 + 2.0);
        EXPECT_GT(middle, 0.05) << "merged " << merged;
        EXPECT_LT(start, middle * 0.35) << "merged " << merged;
        EXPECT_LT(end, middle * 0.35) << "merged " << merged;
        // The last 0.15 s before the join must stay loud. A fade-out given to the wrong item, or a
        // fade-in that began early, would lower it.
        if (merged) {
            // The first item is not faded.
            EXPECT_GT(MediaSamples::soundLevel(output, 0.85, 1.0), middle * 0.7);
        }
    }
}

TEST(ConverterTimelineSound, ReplacedSoundLoopsOrEndsInSilence) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    ASSERT_FALSE(MediaSamples::shortTone().empty());
    for (bool loop : {true, false}) {
        enginetimeline::Timeline timeline;
        enginetimeline::Item replaced = item(MediaSamples::markedClip());
        replaced.audio.path = MediaSamples::shortTone();  // 0.5 s
        replaced.audio.loop = loop;
        timeline.items.push_back(replaced);
        TestSupport::TempDir dir;
        const std::string output = dir.file("replaced.mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        // The item's length rules, not that of the new sound: with a 0.5 s tone the output still
        // lasts 2 s, looped or not.
        EXPECT_NEAR(facts.duration, 2.0, 0.1);
        ASSERT_TRUE(facts.first("audio"));
        EXPECT_NEAR(facts.first("audio")->duration, 2.0, 0.1);
        EXPECT_GT(MediaSamples::soundLevel(output, 0.1, 0.4), 0.03);
        // With looping, the third pass of the tone runs from 1.0 s to 1.5 s, and this window stays
        // clear of both joins. Without it, the tone ended at 0.5 s and silence must fill the rest.
        const double late = MediaSamples::soundLevel(output, 1.2, 1.45);
        if (loop) {
            EXPECT_GT(late, 0.03);
        } else {
            EXPECT_LT(late, 0.002);
        }
    }
}

TEST(ConverterTimelineSubtitles, BurnedInLineShowsOnlyInItsWindow) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    TestSupport::TempDir dir;
    // Timed by the source: with the item starting at 0.5 s of it, the line
    // shows from 0.5 s to 1.0 s of the output.
    const std::string srt =
        dir.write("lines, 'quoted' [1].srt", "1\n00:00:01,000 --> 00:00:01,500\nHELLO WORLD\n\n");
    enginetimeline::Timeline timeline;
    enginetimeline::Item subtitled = item(MediaSamples::markedClip(), 500, -1);
    // The file's name holds spaces, a comma, quotes and brackets, characters that have a meaning
    // in many filter descriptions. The line shows up below only if the path gets through them
    // intact.
    subtitled.subtitlePath = srt;
    timeline.items.push_back(subtitled);
    const std::string output = dir.file("subtitled.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    // Bright pixels of lettering in the lower quarter of the black picture.
    const auto textAt = [&](double t) {
        const Picture p = MediaSamples::pictureAt(output, t);
        // EXPECT again, because the lambda returns a count.
        EXPECT_FALSE(p.empty());
        int lit = 0;
        // In a 240-line picture this starts at row 180, far below the red mark, which ends at row
        // 63.
        for (int y = p.height * 3 / 4; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                lit += brightness(p.at(x, y)) > 128 ? 1 : 0;
            }
        }
        return lit;
    };
    // The three moments lie before, inside and after the window. A line timed by the output
    // instead of the source would show from 1.0 s to 1.5 s, missing at 0.75 and lit at 1.2. Up to
    // 4 bright pixels are tolerated as coding noise.
    EXPECT_LT(textAt(0.3), 5);
    EXPECT_GT(textAt(0.75), 100);
    EXPECT_LT(textAt(1.2), 5);
}

TEST(ConverterTimelineRefusal, BadWatermarksAndTwoThreeDEffectsAreRefusedWithTheReason) {
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    TestSupport::TempDir dir;
    // The name ends in .png but the content is text, so a check that trusted the extension would
    // let it pass.
    const std::string picture = dir.write("logo.png", "not looked at");
    struct Case {
        const char* name;
        std::function<void(enginetimeline::Item&)> edit;
        // A part of the message that must appear in the task's log, so that a task failing for
        // some other cause does not count as the refusal meant here.
        const char* reason;
    };
    const Case cases[] = {
        {"image watermark of a text file",
         [&](enginetimeline::Item& i) {
             enginetimeline::Overlay overlay;
             overlay.url = picture;
             i.overlays.push_back(overlay);
         },
         "is not a picture or video file"},
        {"text watermark of a bad tag",
         [](enginetimeline::Item& i) {
             enginetimeline::Overlay overlay;
             // This URL makes the overlay a text layer whose content is taken from html; a picture
             // overlay has its file's path here, as in the case above.
             overlay.url = AVBased::HTML_TEXT_LAYER_URL;
             overlay.html = "<font size=\"12\" color=\"green\">Hi</font>";
             i.overlays.push_back(overlay);
         },
         "the colour \"green\" is not #AARRGGBB"},
        {"two 3D effects",
         [](enginetimeline::Item& i) {
             // The two effects differ in type, so the refusal has to come from their number and
             // not from a repeated entry.
             i.effects.push_back(
                 effect(AVBased::AVPROC_2D_TO_3D, {{"2d_3d_depth", "50"}, {"2d_3d_type", "1"}}));
             i.effects.push_back(
                 effect(AVBased::AVPROC_2D_TO_3D, {{"2d_3d_depth", "50"}, {"2d_3d_type", "3"}}));
         },
         "one 3D effect at most"},
    };
    for (const Case& c : cases) {
        enginetimeline::Timeline timeline;
        timeline.items.push_back(item(MediaSamples::markedClip()));
        c.edit(timeline.items.back());
        const std::string output = dir.file("refused.mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR) << c.name;
        EXPECT_NE(o.log.find(c.reason), std::string::npos) << c.name << "\n" << o.log;
        // A refused task must leave nothing playable. The cases share one output name, so a file
        // left by one of them would show up in the checks after it too.
        EXPECT_FALSE(MediaProbe::probe(output).readable) << c.name;
    }
}

TEST(ConverterTimelineFile, IsReadWhenTheTaskStartsNotWhenAdded) {
    ASSERT_FALSE(TestClips::clip().empty());
    ProfilePtr profile = installedProfile(10001001);
    ASSERT_TRUE(profile);
    TestSupport::TempDir dir;
    const std::string seix = dir.file("later.seix");
    const std::string output = dir.file("later.mp4");
    // Created before the tasks are added, so that it can catch what they report from the start.
    AppLog log;
    ConverterPtr converter = makeConverter();
    // Neither timeline file exists yet; AddTask must still accept both tasks and return valid ids.
    const int id = converter->AddTask(seix.c_str(), output.c_str(), profile.get(), 0,
                                      AVBased::IMPORTER_SIMPLE_EDIT);
    ASSERT_GE(id, 0);
    // This file is never written. Its task must end in an error without stopping the other one or
    // keeping runToEnd from succeeding.
    const int missing =
        converter->AddTask(dir.file("never.seix").c_str(), dir.file("never.mp4").c_str(),
                           profile.get(), 0, AVBased::IMPORTER_SIMPLE_EDIT);
    ASSERT_GE(missing, 0);
    // Written after AddTask and before the run, at the path the first task was given. A converter
    // that read the file while adding the task would have found nothing.
    enginetimeline::Timeline timeline;
    timeline.items.push_back(item(TestClips::clip()));
    save(timeline, dir.path(), "later.seix");
    ASSERT_TRUE(runToEnd(*converter));
    EXPECT_EQ(converter->GetTaskInfo(id)->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_NEAR(MediaProbe::probe(output).duration, 3.0, 0.1);
    EXPECT_EQ(converter->GetTaskInfo(missing)->state.load(), AVBased::CONVERT_TASK_ERROR);
    EXPECT_TRUE(log.contains("never.seix")) << log.text();
}

// Sets two kinds of bad source apart: one that ends too early fails the whole task, while one with
// damaged parts is still converted and the damage is reported in the log.
TEST(ConverterTimelineFailure, MergedSourceCutShortFailsAndDamageIsCounted) {
    ASSERT_FALSE(TestClips::truncatedMkv().empty());
    ASSERT_FALSE(TestClips::damagedClip().empty());
    TestSupport::TempDir dir;
    {
        enginetimeline::Timeline timeline;
        // The sound clip comes first, so the fault is met after part of the output has been
        // produced.
        timeline.items.push_back(item(TestClips::clip()));
        timeline.items.push_back(item(TestClips::truncatedMkv()));
        const Outcome o = convert(save(timeline, dir.path()), dir.file("cut.mp4"));
        EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR);
        EXPECT_NE(o.log.find("before its declared duration"), std::string::npos) << o.log;
    }
    {
        enginetimeline::Timeline timeline;
        timeline.items.push_back(item(TestClips::damagedClip()));
        timeline.items.push_back(item(TestClips::clip()));
        const std::string output = dir.file("damaged.mp4");
        const Outcome o = convert(save(timeline, dir.path()), output);
        EXPECT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        EXPECT_NE(o.log.find("damaged packets or frames"), std::string::npos) << o.log;
        // Both clips count in full, 3 s each, with a wider tolerance than elsewhere because of the
        // damage in the first.
        EXPECT_NEAR(MediaProbe::probe(output).duration, 6.0, 0.2);
    }
    // The failed task must not leave its partial file behind. The folder is listed once both
    // conversions are over.
    std::vector<std::string> left = MediaProbe::listFolder(dir.path());
    EXPECT_EQ(std::count(left.begin(), left.end(), "cut.mp4"), 0);
}

TEST(ConverterTimeline, ItemPlayingANestedTimelineOfClips) {
    ASSERT_FALSE(MediaSamples::edgeClip().empty());
    ASSERT_FALSE(MediaSamples::markedClip().empty());
    TestSupport::TempDir dir;
    // A title written as a list of clips, as Blu-ray titles are; the first
    // clip has no sound.
    enginetimeline::Timeline title;
    title.items.push_back(item(MediaSamples::edgeClip(), 0, 1000));
    title.items.push_back(item(MediaSamples::markedClip(), 0, 2000));
    // The inner timeline is saved as a file of its own, and its path then stands where an item
    // normally names a media file.
    const std::string titlePath = save(title, dir.path(), "title.seix");
    // The task plays 0.5 s to 2.5 s of the title, turned upside down.
    enginetimeline::Timeline timeline;
    // The title is 3 s long, 1 s of each clip's place before the join and 2 s after it. This cut
    // crosses the join: the output has 0.5 s of the edge clip and then 1.5 s of the marked one.
    enginetimeline::Item played = item(titlePath, 500, 2500);
    played.effects.push_back(effect(AVBased::AVPROC_REVERSE, {{"vertical", "1"}}));
    timeline.items.push_back(played);
    const std::string output = dir.file("title.mp4");
    const Outcome o = convert(save(timeline, dir.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, 2.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, 50);
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_NEAR(facts.first("audio")->duration, 2.0, 0.1);
    // The clip without sound must give silence that holds its place. If it were skipped, the
    // marked clip's sound would begin at 0 and be heard here.
    EXPECT_LT(MediaSamples::soundLevel(output, 0.05, 0.45), 0.002);
    EXPECT_GT(MediaSamples::soundLevel(output, 0.6, 1.9), 0.03);
    // The second clip's mark shows from 0.5 s on, at the bottom.
    EXPECT_EQ(redCorners(MediaSamples::pictureAt(output, 1.2)), "BL");
    // 0.2 s of the output is 0.7 s of the title, still in the edge clip, which has no red.
    EXPECT_EQ(redCorners(MediaSamples::pictureAt(output, 0.2)), "");
}
