// What a picture looks like survives the converter as the program hands
// tasks over (an item of an edit timeline): anamorphic sources (a 16:9 DVD
// title, MP4 and Matroska files with wide pixels) keep the shape they are
// seen at, whatever size the profile sets and however its Fit or Stretch
// rule fills it; a phone clip whose display matrix asks for a turn (or a
// mirror) comes out upright with no display matrix left, its crop taken on
// the upright picture, alone or merged with other items; a stream copy
// keeps the matrix, or is refused where the container cannot keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVBased.h"
#include "ConverterKit.h"
#include "DiscFixtures.h"
#include "EngineHandles.h"
#include "MediaProbe.h"
#include "ShapeFixtures.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;
constexpr int kMkvH264 = 10001003;

// The output profile of a task: a size (0 x 0: the source's) and the
// crop's output rule, as the per-task profile sets them.
struct Fitting {
    int width = 0;
    int height = 0;
    bool fit = true;
};

ProfilePtr taskProfile(int id, const Fitting& f) {
    ProfilePtr profile = installedProfile(id);
    if (!profile || !profile->GetVideo()) {
        return nullptr;
    }
    profile->GetVideo()->SetWidth(f.width);
    profile->GetVideo()->SetHeight(f.height);
    if (f.fit) {
        if (profile->GetOptions() == nullptr) {
            profile->CreateOptions(2);
        }
        profile->GetOptions()->SetInt(AVBased::PROFILE_OPTION_KEEP_ASPECT, 1);
    }
    return profile;
}

// Items written through the edit importer into a ".seix" file and
// converted, as the conversion window adds a task; the final state.
int convertItems(const std::vector<AVBased::SEItemInfo>& items, const std::string& output,
                 AVBased::IProfile* profile) {
    EngineHandles::ManagerPtr manager(CreateAVManager(binFolder().c_str(), 0));
    EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    if (!timeline || !importer->Reset(0)) {
        return -1;
    }
    for (const AVBased::SEItemInfo& item : items) {
        if (timeline->InsertItem2(-1, &item) < 0) {
            ADD_FAILURE() << GetTarvoException()->GetMessage();
            return -1;
        }
    }
    const std::string seix = output + ".seix";
    ConverterPtr converter(CreateAVConverter(manager.get()));
    if (!timeline->SaveToFile(seix.c_str()) || !converter) {
        return -1;
    }
    const int id =
        converter->AddTask(seix.c_str(), output.c_str(), profile, 0, AVBased::IMPORTER_SIMPLE_EDIT);
    if (id < 0 || !runToEnd(*converter)) {
        return -1;
    }
    const AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED) << info->failureReason;
    return info->state.load();
}

// Title 1 of the disc folder with its video and first sound stream.
std::string firstTitle(const std::string& disc) {
    return disc + "?movieid=1&vstreamid=" + std::to_string(AVBased::DVD_VIDEO_STREAM_ID) +
           "&astreamid=128";
}

ShapeFixtures::Rgb colourOf(int rgb) {
    return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
}

}  // namespace

TEST(ConverterPictureShape, AnamorphicSourcesKeepTheShapeTheyAreSeenAt) {
    const std::string disc = DiscFixtures::wideDvdFolder();
    ASSERT_FALSE(disc.empty());
    ASSERT_FALSE(ShapeFixtures::anamorphicClip("mp4").empty());
    ASSERT_FALSE(ShapeFixtures::anamorphicClip("mkv").empty());
    const std::string title = firstTitle(disc);
    struct Source {
        const char* name;
        std::string url;
        const char* importer;
        int width, height;  // as stored
        int colour;
        bool everyCase;  // else the first and the fourth case only
    };
    const Source sources[] = {
        {"16:9 DVD title", title, AVBased::IMPORTER_DVD, 720, 480, DiscFixtures::kWideColour, true},
        {"MP4", ShapeFixtures::anamorphicClip("mp4"), nullptr, 320, 240,
         ShapeFixtures::kPlainColour, true},
        {"Matroska", ShapeFixtures::anamorphicClip("mkv"), nullptr, 320, 240,
         ShapeFixtures::kPlainColour, false},
    };
    struct Case {
        const char* name;
        Fitting fitting;
        int width, height;  // 0: the source's stored size
        double shown;       // the output's shape as seen
        int bar;            // black rows above and below the picture
    };
    const Case cases[] = {
        {"the source's size, Fit", {0, 0, true}, 0, 0, 16.0 / 9, 0},
        {"the source's size, Stretch", {0, 0, false}, 0, 0, 16.0 / 9, 0},
        {"a 16:9 size, Fit", {640, 360, true}, 640, 360, 16.0 / 9, 0},
        {"a 4:3 size, Fit", {640, 480, true}, 640, 480, 4.0 / 3, 60},
        {"a 4:3 size, Stretch", {640, 480, false}, 640, 480, 4.0 / 3, 0},
    };
    TestSupport::TempDir dir;
    int n = 0;
    for (const Source& s : sources) {
        for (const Case& c : cases) {
            if (!s.everyCase && &c != &cases[0] && &c != &cases[3]) {
                continue;
            }
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            const int profileId = std::string(s.name) == "Matroska" ? kMkvH264 : kMp4H264;
            ProfilePtr profile = taskProfile(profileId, c.fitting);
            ASSERT_NE(profile, nullptr);
            AVBased::SEItemInfo item;
            item.url = s.url.c_str();
            item.importerName = s.importer;
            const std::string output =
                dir.file("shape" + std::to_string(n++) + (profileId == kMkvH264 ? ".mkv" : ".mp4"));
            ASSERT_EQ(convertItems({item}, output, profile.get()), AVBased::CONVERT_TASK_FINISHED);
            const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output);
            ASSERT_TRUE(facts.readable);
            EXPECT_EQ(facts.width, c.width > 0 ? c.width : s.width);
            EXPECT_EQ(facts.height, c.height > 0 ? c.height : s.height);
            EXPECT_NEAR(facts.shownAspect(), c.shown, 0.02);
            const ShapeFixtures::Picture p = ShapeFixtures::shownPicture(output, 1.0);
            ASSERT_FALSE(p.empty());
            const ShapeFixtures::Rgb black{0, 0, 0};
            const ShapeFixtures::Rgb middle =
                p.mean(p.width / 4, p.height / 2 - 8, p.width / 2, 16);
            EXPECT_TRUE(ShapeFixtures::alike(middle, colourOf(s.colour)));
            if (c.bar > 0) {
                EXPECT_TRUE(ShapeFixtures::alike(p.mean(0, 0, p.width, c.bar - 4), black, 16));
                EXPECT_TRUE(ShapeFixtures::alike(
                    p.mean(0, p.height - c.bar + 4, p.width, c.bar - 4), black, 16));
                EXPECT_TRUE(ShapeFixtures::alike(p.mean(0, c.bar + 4, p.width, 8), middle, 16));
            } else {
                EXPECT_TRUE(ShapeFixtures::alike(p.mean(0, 0, p.width, 4), middle, 16));
                EXPECT_TRUE(ShapeFixtures::alike(p.mean(0, p.height - 4, p.width, 4), middle, 16));
            }
        }
    }
}

// A crop counts source pixels; what it leaves is seen at their shape: 90
// columns off each side of a 16:9 title leave 540x480 wide pixels, seen at
// 4:3, which a 4:3 frame takes whole, without bars.
TEST(ConverterPictureShape, CropOfAWideDiscTitleIsSeenAtItsPixelsShape) {
    const std::string disc = DiscFixtures::wideDvdFolder();
    ASSERT_FALSE(disc.empty());
    const std::string title = firstTitle(disc);
    struct Case {
        Fitting fitting;
        int width, height;
    };
    TestSupport::TempDir dir;
    int n = 0;
    for (const Case& c : {Case{{0, 0, true}, 540, 480}, Case{{640, 480, true}, 640, 480}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ProfilePtr profile = taskProfile(kMp4H264, c.fitting);
        ASSERT_NE(profile, nullptr);
        AVBased::SEItemInfo item;
        item.url = title.c_str();
        item.importerName = AVBased::IMPORTER_DVD;
        item.cropLeft = item.cropRight = 90;
        const std::string output = dir.file("cropped" + std::to_string(n++) + ".mp4");
        ASSERT_EQ(convertItems({item}, output, profile.get()), AVBased::CONVERT_TASK_FINISHED);
        const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_NEAR(facts.shownAspect(), 4.0 / 3, 0.02);
        const ShapeFixtures::Picture p = ShapeFixtures::shownPicture(output, 1.0);
        ASSERT_FALSE(p.empty());
        const ShapeFixtures::Rgb colour = colourOf(DiscFixtures::kWideColour);
        EXPECT_TRUE(ShapeFixtures::alike(p.mean(0, 0, 4, p.height), colour, 16));
        EXPECT_TRUE(ShapeFixtures::alike(p.mean(p.width - 4, 0, 4, p.height), colour, 16));
    }
}

// The converted picture matches the source as the ffmpeg command line shows
// it: quarter by quarter, at the upright size, without a display matrix
// that would turn it once more. A matrix that mirrors (a negative
// determinant) mirrors the picture, alone or before a turn, and is not
// taken for a half turn.
TEST(ConverterPictureShape, TurnedPhoneClipsComeOutUpright) {
    struct Case {
        int degrees;
        bool mirrored;
        bool merged;         // two items: the merged road
        const char* layout;  // the quarters as shown (ShapeFixtures::showsQuarters)
    };
    const Case cases[] = {
        {90, false, false, "GWRB"},  {180, false, false, "WBGR"}, {270, false, false, "BRWG"},
        {90, false, true, "GWRB"},   {0, true, false, "GRWB"},    {90, true, false, "WGBR"},
        {180, true, false, "BWRG"},  {270, true, false, "RBGW"},  {90, true, true, "WGBR"},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::string(c.mirrored ? "mirrored" : "turned") +
                                 std::to_string(c.degrees) + (c.merged ? "m" : "");
        SCOPED_TRACE(name);
        const std::string& clip =
            c.mirrored ? ShapeFixtures::mirroredClip(c.degrees) : ShapeFixtures::turnedClip(c.degrees);
        ASSERT_FALSE(clip.empty());
        const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(clip, 1.0);
        ASSERT_TRUE(ShapeFixtures::showsQuarters(shown, c.layout));
        ProfilePtr profile = taskProfile(kMp4H264, {});
        AVBased::SEItemInfo item;
        item.url = clip.c_str();
        std::vector<AVBased::SEItemInfo> items{item};
        if (c.merged) {
            items.push_back(item);
        }
        const std::string output = dir.file(name + ".mp4");
        ASSERT_EQ(convertItems(items, output, profile.get()), AVBased::CONVERT_TASK_FINISHED);
        const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output);
        EXPECT_FALSE(facts.turned);
        EXPECT_EQ(facts.width, shown.width);
        EXPECT_EQ(facts.height, shown.height);
        const ShapeFixtures::Picture out = ShapeFixtures::shownPicture(output, 1.0);
        ASSERT_EQ(out.width, shown.width);
        EXPECT_TRUE(ShapeFixtures::showsQuarters(out, c.layout));
        for (int q = 0; q < 4; ++q) {
            EXPECT_TRUE(ShapeFixtures::alike(out.quarter(q), shown.quarter(q))) << "quarter " << q;
        }
    }
}

// Crop margins name the upright picture's sides: cutting its left half
// away leaves its right half, whatever way the file stores it.
TEST(ConverterPictureShape, CropOfATurnedClipIsTakenOnTheUprightPicture) {
    const std::string& clip = ShapeFixtures::turnedClip(90);
    ASSERT_FALSE(clip.empty());
    const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(clip, 1.0);
    ASSERT_FALSE(shown.empty());
    TestSupport::TempDir dir;
    ProfilePtr profile = taskProfile(kMp4H264, {});
    AVBased::SEItemInfo item;
    item.url = clip.c_str();
    item.cropLeft = shown.width / 2;
    const std::string output = dir.file("cropped.mp4");
    ASSERT_EQ(convertItems({item}, output, profile.get()), AVBased::CONVERT_TASK_FINISHED);
    const ShapeFixtures::Picture out = ShapeFixtures::shownPicture(output, 1.0);
    ASSERT_EQ(out.width, shown.width / 2);
    ASSERT_EQ(out.height, shown.height);
    const ShapeFixtures::Rgb top =
        out.mean(out.width / 4, out.height / 8, out.width / 2, out.height / 4);
    const ShapeFixtures::Rgb bottom =
        out.mean(out.width / 4, out.height * 5 / 8, out.width / 2, out.height / 4);
    EXPECT_TRUE(ShapeFixtures::alike(top, shown.quarter(1)));
    EXPECT_TRUE(ShapeFixtures::alike(bottom, shown.quarter(3)));
}

// A stream copy keeps the pictures as stored and the display matrix that
// flips and turns them: the copy shows like its source.
TEST(ConverterPictureShape, StreamCopyOfATurnedClipKeepsItsTurn) {
    TestSupport::TempDir dir;
    struct Case {
        const std::string& clip;
        int profile;
        const char* output;
    };
    const Case cases[] = {
        {ShapeFixtures::turnedClip(90), 10001704, "copy.mp4"},
        {ShapeFixtures::turnedClip(90), 10001702, "same.mp4"},
        {ShapeFixtures::mirroredClip(90), 10001704, "mirrored.mp4"},
        {ShapeFixtures::mirroredClip(0), 10001705, "mirrored.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ASSERT_FALSE(c.clip.empty());
        const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(c.clip, 1.0);
        ASSERT_FALSE(shown.empty());
        ProfilePtr profile = installedProfile(c.profile);
        ASSERT_NE(profile, nullptr);
        ConverterPtr converter = makeConverter();
        const std::string output = dir.file(c.output);
        // As the conversion window adds a remux task.
        const int id = converter->AddTask(c.clip.c_str(), output.c_str(), profile.get(), 0, nullptr);
        ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
        ASSERT_TRUE(runToEnd(*converter));
        ASSERT_EQ(converter->GetTaskInfo(id)->state.load(), AVBased::CONVERT_TASK_FINISHED)
            << converter->GetTaskInfo(id)->failureReason;
        EXPECT_TRUE(ShapeFixtures::videoFacts(output).turned);
        const ShapeFixtures::Picture out = ShapeFixtures::shownPicture(output, 1.0);
        ASSERT_EQ(out.width, shown.width);
        ASSERT_EQ(out.height, shown.height);
        for (int q = 0; q < 4; ++q) {
            EXPECT_TRUE(ShapeFixtures::alike(out.quarter(q), shown.quarter(q))) << "quarter " << q;
        }
    }
}

// Matroska cannot keep the display matrix with this FFmpeg: a copy into it
// of a turned or mirrored clip would show the pictures as stored, so it is
// refused before anything is written, saying what to choose instead. A
// clip shown as stored copies into it as before.
TEST(ConverterPictureShape, CopyIntoAContainerThatCannotKeepTheTurnIsRefused) {
    constexpr int kMkvCopy = 10001703;
    ProfilePtr profile = installedProfile(kMkvCopy);
    ASSERT_NE(profile, nullptr);
    struct Case {
        const std::string& clip;
        const char* turn;  // as the reason says it; null: none, the copy is made
    };
    const Case cases[] = {
        {ShapeFixtures::turnedClip(180), "turned 180\u00b0 clockwise"},
        {ShapeFixtures::mirroredClip(0), "mirrored"},
        {ShapeFixtures::mirroredClip(270), "mirrored and turned 270\u00b0 clockwise"},
        {ShapeFixtures::anamorphicClip("mp4"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        ASSERT_FALSE(c.clip.empty());
        TestSupport::TempDir dir;
        ConverterPtr converter = makeConverter();
        const std::string output = dir.file("copy.mkv");
        const int id = converter->AddTask(c.clip.c_str(), output.c_str(), profile.get(), 0, nullptr);
        ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
        ASSERT_TRUE(runToEnd(*converter));
        const TaskEnd end = taskEnd(converter->GetTaskInfo(id));
        if (c.turn == nullptr) {
            EXPECT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
            EXPECT_EQ(MediaProbe::listFolder(dir.path()), std::vector<std::string>{"copy.mkv"});
            continue;
        }
        EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
        EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_BAD_JOB);
        EXPECT_NE(end.reason.find("cannot keep the turn"), std::string::npos) << end.reason;
        EXPECT_NE(end.reason.find(c.turn), std::string::npos) << end.reason;
        EXPECT_NE(end.reason.find("Choose a copy into MP4 or MOV"), std::string::npos)
            << end.reason;
        EXPECT_TRUE(MediaProbe::listFolder(dir.path()).empty());
    }
}
