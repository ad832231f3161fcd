// The facts the DVD reader finds on the test disc agree with lsdvd's, for
// the folder and for the image; damaged, empty and foreign sources are
// refused with reasons, and damage confined to one title set leaves the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "DiscReader.h"
#include "DvdScan.h"
#include "EngineError.h"
#include "LogCapture.h"
#include "LsdvdReport.h"
#include "StandardErrorToFile.h"
#include "TarvoErrors.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginedvd::DiscFacts;

constexpr double kFrame = 1001.0 / 30000.0;

DiscFacts scan(const std::string& path, const enginedvd::ScanCallbacks& callbacks = {}) {
    const enginedvd::DiscReader reader(enginedvd::locateDisc(path));
    return enginedvd::scanDisc(reader, callbacks);
}

// lsdvd names MPEG audio streams 0xC0 + n; the program stream carries them
// under the start code 0x1C0 + n.
int lsdvdAudioId(int id) {
    return id >= 0x1C0 ? id - 0x100 : id;
}

class DiscScanTest : public ::testing::TestWithParam<bool> {
protected:
    std::string source() const {
        const std::string path = GetParam() ? DiscFixtures::dvdImage() : DiscFixtures::dvdFolder();
        EXPECT_FALSE(path.empty()) << "the test disc could not be authored";
        return path;
    }
};

TEST_P(DiscScanTest, FactsAgreeWithLsdvd) {
    const std::string path = source();
    ASSERT_FALSE(path.empty());
    const LsdvdReport::Disc expected = LsdvdReport::read(path);
    ASSERT_TRUE(expected.ok) << "lsdvd could not read " << path;
    const DiscFacts facts = scan(path);

    ASSERT_EQ(facts.titles.size(), expected.titles.size());
    for (size_t i = 0; i < facts.titles.size(); ++i) {
        SCOPED_TRACE("title " + std::to_string(i + 1));
        const enginedvd::TitleFacts& title = facts.titles[i];
        const LsdvdReport::Title& other = expected.titles[i];
        EXPECT_EQ(title.number, other.number);
        // lsdvd reads an NTSC time code's hh:mm:ss as seconds of the clock,
        // a thousandth short of the pictures it counts: within a frame on
        // titles of seconds.
        EXPECT_NEAR(title.duration, other.length, kFrame);
        ASSERT_EQ(title.chapters.size(), other.chapterLengths.size());
        double start = 0;
        for (size_t c = 0; c < title.chapters.size(); ++c) {
            EXPECT_NEAR(title.chapters[c].start, start, kFrame) << "chapter " << c + 1;
            EXPECT_NEAR(title.chapters[c].length, other.chapterLengths[c], kFrame);
            start += other.chapterLengths[c];
        }
        ASSERT_EQ(title.audio.size(), other.audio.size());
        for (size_t a = 0; a < title.audio.size(); ++a) {
            EXPECT_EQ(title.audio[a].language, other.audio[a].language);
            EXPECT_EQ(lsdvdAudioId(title.audio[a].streamId), other.audio[a].streamId);
            EXPECT_EQ(title.audio[a].channels, other.audio[a].channels);
        }
        ASSERT_EQ(title.subtitles.size(), other.subtitles.size());
        for (size_t s = 0; s < title.subtitles.size(); ++s) {
            EXPECT_EQ(title.subtitles[s].language, other.subtitles[s].language);
            EXPECT_EQ(title.subtitles[s].streamId, other.subtitles[s].streamId);
        }
    }
}

TEST_P(DiscScanTest, DescribesTheAuthoredDisc) {
    const std::string path = source();
    ASSERT_FALSE(path.empty());
    const DiscFacts facts = scan(path);
    EXPECT_EQ(facts.name, GetParam() ? "TARVO_DVD" : "disc");
    ASSERT_EQ(facts.titleSets.size(), 2u);
    EXPECT_EQ(facts.titleSets[0].titles.size(), 2u);
    EXPECT_EQ(facts.titleSets[1].titles.size(), 1u);
    const enginedvd::VideoFacts& video = facts.titleSets[0].video;
    EXPECT_EQ(video.codec, "mpeg2video");
    EXPECT_EQ(video.width, DiscFixtures::kVideoWidth);
    EXPECT_EQ(video.height, DiscFixtures::kVideoHeight);
    EXPECT_EQ(video.frameRateNum, 30000);
    EXPECT_EQ(video.frameRateDen, 1001);
    ASSERT_EQ(facts.titles.size(), 3u);
    const enginedvd::TitleFacts& first = facts.titles[0];
    EXPECT_EQ(first.audio[0].codec, "ac3");
    EXPECT_EQ(first.audio[0].streamId, 0x80);
    EXPECT_EQ(first.audio[1].streamId, 0x81);
    EXPECT_EQ(first.subtitles[1].streamId, 0x21);
    EXPECT_EQ(facts.titles[2].titleSet, 2);
    EXPECT_EQ(facts.titles[2].audio[0].language, "de");
    // No first-play jump to a title: the longest one.
    EXPECT_EQ(facts.defaultTitle, 1);
}

// Time codes as the information files write them (BCD, the frame byte's
// high bits naming the rate): a PAL one is clock time, 25 frames to its
// second; an NTSC one counts pictures, 30 to its second, shown at
// 30000/1001 (dvdauthor writes 360 pictures, 12.012 s, as 00:00:12:00).
TEST(DvdTimeTest, PalTimeCodesAreClockTimeNtscOnesCountPictures) {
    struct Case {
        uint8_t hour, minute, second, frames;
        double seconds;
    };
    const Case cases[] = {
        {0x00, 0x10, 0x00, 0x40, 600.0},                      // PAL 00:10:00:00
        {0x00, 0x00, 0x04, 0x45, 4.2},                        // PAL 00:00:04:05
        {0x01, 0x59, 0x59, 0x64, 7199.96},                    // PAL 01:59:59:24
        {0x00, 0x00, 0x12, 0xC0, 360 * kFrame},               // NTSC 00:00:12:00
        {0x00, 0x00, 0x04, 0xC6, 126 * kFrame},               // NTSC 00:00:04:06
        {0x00, 0x10, 0x00, 0xC0, 18000 * kFrame},             // NTSC 00:10:00:00
        {0x01, 0x59, 0x59, 0xE9, (7199 * 30 + 29) * kFrame},  // NTSC 01:59:59:29
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(enginedvd::dvdTimeSeconds(c.hour, c.minute, c.second, c.frames), c.seconds,
                    1e-9)
            << std::hex << int(c.hour) << ":" << int(c.minute) << ":" << int(c.second) << ":"
            << int(c.frames);
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, DiscScanTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Image" : "Folder"; });

// Sources that are no readable DVD, each refused with its own reason.
TEST(DiscSourceTest, RefusesWhatIsNoReadableDisc) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("damaged")));
    const std::string damagedIfo = dir.file("damaged/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_TRUE(DiscFixtures::truncateFile(damagedIfo, 300));
    ASSERT_TRUE(DiscFixtures::truncateFile(dir.file("damaged/VIDEO_TS/VIDEO_TS.BUP"), 300));
    dir.mkdir("empty/VIDEO_TS");
    dir.mkdir("plain/pictures");
    dir.write("loose/VIDEO_TS/notes.txt", "not a disc");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("odd")));
    const std::string oddIfo = dir.file("odd/VIDEO_TS/MENU.IFO");
    dir.write("odd/VIDEO_TS/MENU.IFO", "x");
    const std::string noVideo = DiscFixtures::imageWithoutVideo();
    ASSERT_FALSE(noVideo.empty());
    // An image written with UDF alone, cut where its VIDEO_TS.IFO begins:
    // only its UDF partition tells how long it should be.
    const std::string udfImage = DiscFixtures::udfOnlyDvdImage();
    ASSERT_FALSE(udfImage.empty());
    const std::string udfBytes = TestSupport::readFile(udfImage);
    ASSERT_EQ(udfBytes.find("CD001"), std::string::npos) << "an ISO 9660 descriptor is left";
    const std::size_t ifoAt = udfBytes.find("DVDVIDEO-VMG");
    ASSERT_NE(ifoAt, std::string::npos);
    const std::string udfCut = dir.write("udf-cut.iso", udfBytes.substr(0, ifoAt));
    const std::string udfCutNote = "The image \"" + udfCut +
                                   "\" is incomplete, as the image is cut short: it ends after " +
                                   std::to_string(ifoAt) + " of the ";
    // A Blu-ray image cut short: the reason leads with the cut, the cause of
    // whatever else cannot be read.
    const std::string cutBluray = BlurayFixtures::cutImage(BlurayFixtures::kImageCutInFileSystem);
    const std::string cutBlurayReason =
        "The image \"" + cutBluray +
        "\" is incomplete, as the image is cut short: it ends after 600000 of the " +
        std::to_string(std::filesystem::file_size(BlurayFixtures::discImage())) +
        " bytes of its volume; it is a Blu-ray disc image (it holds a BDMV folder), not a "
        "DVD-Video image";

    struct Case {
        const char* name;
        std::string path;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"missing", dir.file("nothing"), ERR_NOT_FOUND, "does not exist"},
        {"folder without VIDEO_TS", dir.file("plain"), ERR_NOT_FOUND, "holds no VIDEO_TS folder"},
        {"empty VIDEO_TS", dir.file("empty"), ERR_BAD_FORMAT, "is empty"},
        {"VIDEO_TS without IFO", dir.file("loose/VIDEO_TS"), ERR_BAD_FORMAT, "no VIDEO_TS.IFO"},
        {"damaged VIDEO_TS.IFO", dir.file("damaged"), ERR_BAD_FORMAT, "damaged or truncated"},
        {"damaged IFO chosen", damagedIfo, ERR_BAD_FORMAT, "damaged or truncated"},
        {"IFO of no title set", oddIfo, ERR_NOT_FOUND, "neither VIDEO_TS.IFO"},
        {"image without VIDEO_TS", noVideo, ERR_BAD_FORMAT, "holds no VIDEO_TS folder"},
        {"Blu-ray image", BlurayFixtures::discImage(), ERR_BAD_FORMAT,
         "is a Blu-ray disc image (it holds a BDMV folder), not a DVD-Video image"},
        {"Blu-ray image cut short", cutBluray, ERR_BAD_FORMAT, cutBlurayReason.c_str()},
        {"UDF image cut short", udfCut, ERR_BAD_FORMAT, udfCutNote.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            scan(c.path);
            ADD_FAILURE() << "read as a disc";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// An image that cannot be opened as a DVD leaves the process's standard
// error where it is: libdvdread's messages go into the media log through
// its logger, and what libudfread prints of an image it cannot read (it has
// no log hook) reaches the standard error the process has, as it would from
// any other thread meanwhile.
TEST(DiscSourceTest, AnImageThatCannotBeOpenedLeavesTheStandardErrorAlone) {
    // A DVD image written with UDF alone, cut before the anchor of its
    // file system: nothing of it can be read.
    const std::string image = DiscFixtures::udfOnlyDvdImage();
    ASSERT_FALSE(image.empty());
    TestSupport::TempDir dir;
    const std::string cut = dir.write("cut.iso", TestSupport::readFile(image).substr(0, 100000));
    const std::string errors = dir.file("stderr.txt");
    const LogCapture log;
    std::string reason;
    {
        const TestSupport::StandardErrorToFile capture(errors);
        ASSERT_TRUE(capture.taken());
        try {
            scan(cut);
        } catch (const enginecommon::EngineError& e) {
            reason = e.what();
        }
    }
    EXPECT_EQ(reason, "The image \"" + cut + "\" holds no file system that can be read");
    const std::string printed = TestSupport::readFile(errors);
    EXPECT_NE(printed.find("udfread"), std::string::npos)
        << "libudfread's lines did not reach the standard error; printed: " << printed;
    EXPECT_FALSE(log.contains("udfread")) << log.text();
    EXPECT_TRUE(log.contains("libdvdread")) << log.text();
}

TEST(DiscSourceTest, DamagedTitleSetLeavesTheOthers) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.path()));
    for (const char* file : {"VTS_02_0.IFO", "VTS_02_0.BUP"}) {
        ASSERT_TRUE(DiscFixtures::truncateFile(dir.file(std::string("VIDEO_TS/") + file), 100));
    }
    std::vector<int> told;
    enginedvd::ScanCallbacks goOn;
    goOn.damagedTitleSet = [&](int set, const std::string&) {
        told.push_back(set);
        return true;
    };
    const DiscFacts facts = scan(dir.path(), goOn);
    EXPECT_EQ(told, std::vector<int>{2});
    ASSERT_EQ(facts.titleSets.size(), 2u);
    EXPECT_TRUE(facts.titleSets[0].usable);
    EXPECT_FALSE(facts.titleSets[1].usable);
    EXPECT_NE(facts.titleSets[1].reason.find("VTS_02_0.IFO"), std::string::npos);
    ASSERT_EQ(facts.titles.size(), 2u);

    enginedvd::ScanCallbacks stop;
    stop.damagedTitleSet = [](int, const std::string&) { return false; };
    EXPECT_THROW(scan(dir.path(), stop), enginedvd::ScanStopped);
}

TEST(DiscSourceTest, TitleSetIfoOffersOnlyThatSet) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    std::vector<int> stages;
    enginedvd::ScanCallbacks callbacks;
    callbacks.progress = [&](int stage, double) {
        stages.push_back(stage);
        return true;
    };
    const DiscFacts facts = scan(folder + "/VIDEO_TS/VTS_02_0.IFO", callbacks);
    ASSERT_EQ(facts.titles.size(), 1u);
    EXPECT_EQ(facts.titles[0].number, 3);
    EXPECT_FALSE(facts.titleSets[0].offered);
    EXPECT_TRUE(facts.titleSets[1].offered);
    EXPECT_EQ(stages.front(), enginedvd::kStageStart);
    EXPECT_EQ(stages.back(), enginedvd::kStageDone);
    EXPECT_NE(std::find(stages.begin(), stages.end(), enginedvd::kStageSingleIfo), stages.end());

    const DiscFacts whole = scan(folder + "/VIDEO_TS/VIDEO_TS.IFO");
    EXPECT_EQ(whole.titles.size(), 3u);
}

TEST(DiscSourceTest, ProgressCanStopTheScan) {
    const std::string folder = DiscFixtures::dvdFolder();
    ASSERT_FALSE(folder.empty());
    enginedvd::ScanCallbacks callbacks;
    callbacks.progress = [](int stage, double) { return stage < enginedvd::kStageTitleSets; };
    EXPECT_THROW(scan(folder, callbacks), enginedvd::ScanStopped);
}

}  // namespace
