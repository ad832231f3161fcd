// Disc facts of the test disc (folder and image) against its authored
// structure and against libbluray's own bd_list_titles; what a damaged or
// incomplete disc gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "AVBased/avbase_types.h"
#include "BlockedPath.h"
#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "DiscScan.h"
#include "EngineError.h"
#include "JoinedThread.h"
#include "LogCapture.h"
#include "StandardErrorToFile.h"
#include "TarvoErrors.h"
#include "TestSupport.h"

namespace {

using namespace enginebluray;
namespace fx = BlurayFixtures;

// Kinds other than "image" fall to the folder, so a misspelt parameter would quietly test the
// folder a second time.
std::string discOf(const std::string& kind) {
    return kind == "image" ? fx::discImage() : fx::discFolder();
}

// The Disc lives only as long as this call. The facts are returned by value, so a test may hold
// them after the disc is closed.
DiscFacts scan(const std::string& path, TitleFilter filter = TitleFilter()) {
    Disc disc(path);
    return scanDisc(disc, filter);
}

// What bd_list_titles prints of one title.
struct Listed {
    std::string playlist;
    // Whole seconds, put together from the printed hours, minutes and seconds. A title's fraction
    // is lost, so a comparison has to truncate the scan's duration too.
    int seconds = 0;
    int chapters = 0;
    int clips = 0;
    int video = 0, audio = 0, pg = 0;
    std::string audioLanguages;  // "eng fra"
    std::string pgLanguages;
};

// Runs the tool through the shell and builds one Listed per title line. The language lines that
// follow a title line carry no title number, so they are put to the title read last. When the tool
// cannot be run the list comes back empty, which the callers notice by its size.
std::vector<Listed> bdListTitles(const std::string& disc, int minSeconds) {
    const std::string line =
        "bd_list_titles -l -s " + std::to_string(minSeconds) + " '" + disc + "' 2>/dev/null";
    // pclose serves as the deleter, so the pipe is closed on every way out. unique_ptr does not
    // call it for a null pointer, and the loop below tests the pointer before reading.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
    std::vector<Listed> titles;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        const std::string text = buffer;
        int index = 0, h = 0, m = 0, s = 0, angles = 0;
        char playlist[16] = {};
        Listed t;
        // All eleven conversions have to succeed for a line to count as a title. The play list is
        // read up to the closing bracket, at most ten characters, which is just the length of
        // "00000.mpls" and leaves room in the buffer for the ending zero. Blanks in the format
        // match any run of blanks, so padded numbers are read too.
        if (std::sscanf(buffer,
                        "index: %d duration: %d:%d:%d chapters: %d angles: %d clips: %d "
                        "(playlist: %10[^)]) V:%d A:%d PG:%d",
                        &index, &h, &m, &s, &t.chapters, &angles, &t.clips, playlist, &t.video,
                        &t.audio, &t.pg) == 11) {
            t.playlist = playlist;
            // A printed 1:02:05 gives 3600 + 120 + 5 = 3725.
            t.seconds = h * 3600 + m * 60 + s;
            titles.push_back(t);
        } else if (!titles.empty() && text.find("AUD:") != std::string::npos) {
            // The 2 steps over the colon and the blank after it: "AUD: eng fra" leaves "eng fra".
            // With no languages, a line that ends in the colon and its newline leaves an empty
            // text, as substr may start at the very end.
            titles.back().audioLanguages = text.substr(text.find(':') + 2);
        } else if (!titles.empty() && text.find("PG :") != std::string::npos) {
            titles.back().pgLanguages = text.substr(text.find(':') + 2);
        }
    }
    // Takes off the trailing blanks and the newline, so that the text can be compared for equality
    // with what languages() builds, which puts blanks only between the entries.
    for (Listed& t : titles) {
        for (std::string* l : {&t.audioLanguages, &t.pgLanguages}) {
            while (!l->empty() && (l->back() == ' ' || l->back() == '\n')) {
                l->pop_back();
            }
        }
    }
    return titles;
}

// Joins the languages of one stream type in stream order, separated by one blank, in the form
// bdListTitles leaves them. For example, English then French audio gives "eng fra", so a changed
// stream order shows as a difference too.
std::string languages(const ClipFacts& clip, int type) {
    std::string text;
    for (const StreamFacts& s : clip.streams) {
        if (s.type == type) {
            text += (text.empty() ? "" : " ") + s.language;
        }
    }
    return text;
}

int count(const ClipFacts& clip, int type) {
    int n = 0;
    for (const StreamFacts& s : clip.streams) {
        n += s.type == type ? 1 : 0;
    }
    return n;
}

// The parameter is the kind of disc, "folder" or "image". The tests of this fixture run once for
// each, and the same expectations have to hold for both.
class DiscScanTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, and so does the failed ASSERT below.
        // The bodies may therefore rely on disc_ being a path that is not empty.
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        disc_ = discOf(GetParam());
        ASSERT_FALSE(disc_.empty());
    }
    std::string disc_;
};

TEST_P(DiscScanTest, TitlesAreTheAuthoredOnes) {
    const DiscFacts facts = scan(disc_);
    EXPECT_EQ(facts.protection, Protection::None);
    EXPECT_TRUE(facts.problems.empty());
    EXPECT_EQ(facts.name, GetParam() == "image" ? fx::kVolumeName : "disc");
    // An ASSERT rather than an EXPECT: the lines below index into the list, and going on with
    // fewer titles would read past its end.
    ASSERT_EQ(facts.titles.size(), 2u);

    const TitleFacts& one = facts.titles[0];
    EXPECT_EQ(one.playlistName, "00000.mpls");
    EXPECT_TRUE(one.main);
    EXPECT_NEAR(one.duration, fx::kTitle1Length, 0.001);
    ASSERT_EQ(one.clips.size(), 2u);
    EXPECT_EQ(one.clips[0].id, "00001");
    EXPECT_EQ(one.clips[1].id, "00002");
    // Paths inside an image are written as if the image were a folder: the image's own path, then
    // the path within the disc. One expectation therefore fits both kinds.
    EXPECT_EQ(one.clips[0].path, disc_ + "/BDMV/STREAM/00001.m2ts");
    EXPECT_NEAR(one.clips[0].in, 0.0, 0.001);
    EXPECT_NEAR(one.clips[0].length(), fx::kClip1Length, 0.001);
    EXPECT_NEAR(one.clips[1].length(), fx::kClip2Length, 0.001);
    // Clips carry their place on the title's time line: the second begins where the first one
    // ends.
    EXPECT_NEAR(one.clips[1].titleStart, fx::kClip1Length, 0.001);
    ASSERT_EQ(one.chapters.size(), static_cast<size_t>(fx::kTitle1Chapters));
    for (int i = 0; i < fx::kTitle1Chapters; ++i) {
        EXPECT_NEAR(one.chapters[i].start, fx::kTitle1ChapterStarts[i], 0.001) << i;
    }

    const std::vector<StreamFacts>& s = one.clips[0].streams;
    ASSERT_EQ(s.size(), 4u);
    struct Expected {
        int pid, type;
        const char* codec;
        const char* language;
        int channels;
    };
    // The rows are in the order the streams must have, since the loop compares by index. Streams
    // that are not audio report 0 channels, and the video has an empty language.
    const Expected expected[] = {
        {fx::kVideoPid, AVBased::STREAM_TYPE_VIDEO, "h264", "", 0},
        {fx::kEnglishPid, AVBased::STREAM_TYPE_AUDIO, "ac3", "eng", 2},
        {fx::kFrenchPid, AVBased::STREAM_TYPE_AUDIO, "ac3", "fra", 1},
        {fx::kSubtitlePid, AVBased::STREAM_TYPE_SUBTITLE, "pgssub", "eng", 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].pid, expected[i].pid) << i;
        EXPECT_EQ(s[i].type, expected[i].type) << i;
        EXPECT_EQ(s[i].codec, expected[i].codec) << i;
        EXPECT_EQ(s[i].language, expected[i].language) << i;
        EXPECT_EQ(s[i].channels, expected[i].channels) << i;
    }

    const TitleFacts& two = facts.titles[1];
    EXPECT_EQ(two.playlistName, "00001.mpls");
    EXPECT_FALSE(two.main);
    EXPECT_NEAR(two.duration, fx::kTitle2Length, 0.001);
    ASSERT_EQ(two.chapters.size(), static_cast<size_t>(fx::kTitle2Chapters));
    EXPECT_NEAR(two.chapters[1].start, fx::kTitle2ChapterStarts[1], 0.001);
    ASSERT_EQ(two.clips.size(), 1u);
    ASSERT_EQ(two.clips[0].streams.size(), 2u);
    EXPECT_EQ(two.clips[0].streams[0].codec, "mpeg2video");
    EXPECT_EQ(two.clips[0].streams[1].codec, "lpcm");
    EXPECT_EQ(two.clips[0].streams[1].language, "deu");
    EXPECT_EQ(two.clips[0].streams[1].channels, 2);
    EXPECT_EQ(two.clips[0].streams[1].sampleRate, 48000);

    // This list belongs to the disc and not to one title. Its order matters here, as the third
    // entry has to be the third stream file.
    ASSERT_EQ(facts.streamFiles.size(), 3u);
    EXPECT_EQ(facts.streamFiles[2], disc_ + "/BDMV/STREAM/00003.m2ts");
}

TEST_P(DiscScanTest, TitlesAgreeWithBdListTitles) {
    const DiscFacts facts = scan(disc_);
    // The tool gets the same shortest length as the scan's default filter. With another limit the
    // two would leave out different play lists and the counts could not agree.
    std::vector<Listed> listed = bdListTitles(disc_, TitleFilter::kDefaultMinSeconds);
    ASSERT_EQ(listed.size(), facts.titles.size());
    for (const TitleFacts& title : facts.titles) {
        const Listed* match = nullptr;
        for (const Listed& l : listed) {
            // Titles are paired by play list name and not by position, so the tool may list them
            // in another order. The pointer stays good because the list is not changed after this.
            match = l.playlist == title.playlistName ? &l : match;
        }
        ASSERT_NE(match, nullptr) << title.playlistName;
        // The cast drops the fraction, in step with the whole seconds the tool prints: 7.9 would
        // be compared as 7.
        EXPECT_EQ(match->seconds, static_cast<int>(title.duration)) << title.playlistName;
        EXPECT_EQ(match->chapters, static_cast<int>(title.chapters.size()));
        EXPECT_EQ(match->clips, static_cast<int>(title.clips.size()));
        // The tool gives one set of stream counts for a title, while the scan keeps streams per
        // clip. The title's first clip is the one compared.
        const ClipFacts& first = title.clips.front();
        EXPECT_EQ(match->video, count(first, AVBased::STREAM_TYPE_VIDEO));
        EXPECT_EQ(match->audio, count(first, AVBased::STREAM_TYPE_AUDIO));
        EXPECT_EQ(match->pg, count(first, AVBased::STREAM_TYPE_SUBTITLE));
        EXPECT_EQ(match->audioLanguages, languages(first, AVBased::STREAM_TYPE_AUDIO));
        EXPECT_EQ(match->pgLanguages, languages(first, AVBased::STREAM_TYPE_SUBTITLE));
    }
}

TEST_P(DiscScanTest, FilterKeepsDuplicatesAndShortPlayListsWhenAskedTo) {
    // The false lets duplicates through and the 0 takes away the shortest length. The disc then
    // gives four titles instead of the two of the default filter.
    const DiscFacts all = scan(disc_, TitleFilter{false, 0});
    ASSERT_EQ(all.titles.size(), 4u);
    std::vector<std::string> names;
    for (const TitleFacts& t : all.titles) {
        names.push_back(t.playlistName);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"00000.mpls", "00001.mpls", "00002.mpls", "00003.mpls"}));
    EXPECT_NEAR(all.titles[3].duration, fx::kShortLoopLength, 0.001);
    // With no shortest length the tool still gives one title fewer than the scan, so the short
    // play list is in its list and only the duplicate is not.
    EXPECT_EQ(bdListTitles(disc_, 0).size(), 3u) << "bd_list_titles leaves out the duplicate";
}

// The two strings reach discOf() through GetParam(), and the test of the disc's name compares with
// "image" as well. A new kind has to be dealt with in both places.
INSTANTIATE_TEST_SUITE_P(FolderAndImage, DiscScanTest, ::testing::Values("folder", "image"));

TEST(TitleRangeTest, ChapterRangesCutTheClips) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    const DiscFacts facts = scan(fx::discFolder());
    const TitleFacts& title = facts.titles[0];
    // Chapters count from 1 and both ends are included. A last of 0 means up to the end of the
    // title.
    struct Case {
        int first, last;
        size_t clips;
        double firstIn, lastOut, length;
    };
    // The chapters start at 0, 2, 4 and 6 seconds; clip 1 lasts 4 seconds and clip 2 lasts 3.
    // Chapters 2 to 3 run from 2 to 6 in the title: seconds 2 to 4 of clip 1, then 0 to 2 of clip
    // 2. That is why firstIn and lastOut are both 2.0 while the length is 4.0; they are times
    // within different clips.
    const Case cases[] = {
        {1, 1, 1, 0.0, 2.0, 2.0},  // inside clip 1
        {2, 3, 2, 2.0, 2.0, 4.0},  // across the clips' meeting point
        {3, 0, 1, 0.0, 3.0, 3.0},  // to the title's end: all of clip 2
        {1, 4, 2, 0.0, 3.0, 7.0},
    };
    for (const Case& c : cases) {
        const std::vector<ClipFacts> clips = title.chapterRange(c.first, c.last);
        ASSERT_EQ(clips.size(), c.clips) << c.first << "-" << c.last;
        double length = 0;
        for (const ClipFacts& clip : clips) {
            length += clip.length();
        }
        EXPECT_NEAR(clips.front().in, c.firstIn, 0.001) << c.first << "-" << c.last;
        EXPECT_NEAR(clips.back().out, c.lastOut, 0.001) << c.first << "-" << c.last;
        EXPECT_NEAR(length, c.length, 0.001) << c.first << "-" << c.last;
    }
    // The title has four chapters, so 9 lies past the end. A 0 is accepted only as the last
    // chapter, not as the first.
    EXPECT_THROW(title.chapterRange(2, 9), enginecommon::EngineError);
    EXPECT_THROW(title.chapterRange(0, 1), enginecommon::EngineError);
}

// Each fault is named and the rest of the disc is still offered. A title
// that cannot be played keeps its place, so that the titles after it keep
// their numbers.
TEST(DamagedDiscTest, FaultsAreNamedAndTheRestIsOffered) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    struct Case {
        std::string disc;
        std::string titles;      // play lists of the titles, in order
        std::string unplayable;  // the title that cannot be played, "" none
        std::string named;       // in the problem line
    };
    // A play list that is damaged gives no title at all, only a problem line. A missing stream
    // file or clip information file leaves the title in the list, marked with its problem. The
    // true asks for the disc where the backup copy does not help either; the next test uses false.
    const Case cases[] = {
        {fx::damagedPlaylistDisc(), "00000.mpls", "", "00001.mpls"},
        {fx::missingClipDisc(), "00000.mpls 00001.mpls", "00000.mpls", "00002.m2ts"},
        {fx::missingClipInfoDisc(true), "00000.mpls 00001.mpls", "00000.mpls",
         "BDMV/CLIPINF/00001.clpi"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.disc.empty());
        const DiscFacts facts = scan(c.disc);
        std::string titles, unplayable;
        for (const TitleFacts& t : facts.titles) {
            titles += (titles.empty() ? "" : " ") + t.playlistName;
            // For the damaged play list this branch is not entered and unplayable stays empty, as
            // expected. Where it is entered, the title itself has to name the fault and offer no
            // clips, apart from the line in the disc's problems.
            if (!t.problem.empty()) {
                unplayable = t.playlistName;
                EXPECT_NE(t.problem.find(c.named), std::string::npos) << t.problem;
                EXPECT_TRUE(t.clips.empty());
            }
        }
        EXPECT_EQ(titles, c.titles) << c.disc;
        EXPECT_EQ(unplayable, c.unplayable) << c.disc;
        // One fault gives exactly one problem line. Hearing of it twice, or of a fault that
        // follows from it, would fail here.
        ASSERT_EQ(facts.problems.size(), 1u) << c.disc;
        EXPECT_NE(facts.problems[0].find(c.named), std::string::npos) << facts.problems[0];
    }
}

// A clip information file that is missing is read from the disc's backup
// copy, as libbluray reads play lists: the disc is whole.
TEST(DamagedDiscTest, AMissingClipInformationIsReadFromItsBackupCopy) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    const std::string disc = fx::missingClipInfoDisc(false);
    ASSERT_FALSE(disc.empty());
    const DiscFacts whole = scan(fx::discFolder());
    const DiscFacts facts = scan(disc);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(facts.problems.empty()) << facts.problems.front();
    ASSERT_EQ(facts.titles.size(), whole.titles.size());
    for (std::size_t i = 0; i < facts.titles.size(); ++i) {
        const TitleFacts& t = facts.titles[i];
        EXPECT_EQ(t.playlistName, whole.titles[i].playlistName);
        EXPECT_TRUE(t.problem.empty()) << t.problem;
        ASSERT_EQ(t.clips.size(), whole.titles[i].clips.size());
        for (std::size_t k = 0; k < t.clips.size(); ++k) {
            // Both discs hold the same times, so they are compared without the 0.001 of the other
            // tests: reading the backup copy must not change the result.
            EXPECT_DOUBLE_EQ(t.clips[k].in, whole.titles[i].clips[k].in);
            EXPECT_DOUBLE_EQ(t.clips[k].out, whole.titles[i].clips[k].out);
        }
    }
}

TEST(DamagedDiscTest, WhatIsNoDiscIsRefusedWithTheReason) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    TestSupport::TempDir dir;
    dir.mkdir("plain");
    dir.mkdir("recording/BDAV");
    struct Case {
        std::string path;
        int code;
        std::string reason;
    };
    // The reasons are parts of the message and not the whole of it, except for the cut image,
    // where the order of the statements counts: first the cut with its byte counts, then what
    // could not be read because of it. The volume's size is taken from the uncut image, so the
    // text follows the fixture when that changes.
    const Case cases[] = {
        {fx::emptyDisc(), ERR_BAD_FORMAT, "index.bdmv"},
        {fx::emptyDisc() + "/BDMV", ERR_BAD_FORMAT, "index.bdmv"},
        {dir.file("plain"), ERR_BAD_FORMAT, "holds no BDMV folder"},
        {dir.file("recording"), ERR_BAD_FORMAT, "BDAV"},
        {dir.write("notes.iso", "not an image"), ERR_BAD_FORMAT, "UDF"},
        {fx::cutImage(fx::kImageCutInFileSystem), ERR_BAD_FORMAT,
         "The image \"" + fx::cutImage(fx::kImageCutInFileSystem) +
             "\" is incomplete, as the image is cut short: it ends after 600000 of the " +
             std::to_string(std::filesystem::file_size(fx::discImage())) +
             " bytes of its volume; it is a Blu-ray disc image that cannot be read: its "
             "BDMV/index.bdmv cannot be read"},
        {DiscFixtures::dvdImage(), ERR_BAD_FORMAT,
         "is a DVD-Video image (it holds a VIDEO_TS folder), not a Blu-ray disc"},
        {dir.file("missing"), ERR_NOT_FOUND, "cannot be found"},
    };
    for (const Case& c : cases) {
        try {
            // Opening alone has to refuse the path; no scan is needed. If the constructor returns,
            // the next line records the failure and the loop goes on to the other cases.
            Disc disc(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// libudfread, under libbluray, writes a line to the standard error for every
// file an image cut short no longer holds. The reason alone tells the user
// what is wrong, leading with the cut; what libbluray itself says goes
// into the media log through its own log handler.
TEST(DamagedDiscTest, ACutImageIsRefusedLeadingWithTheCut) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    const std::string cut = fx::cutImage(fx::kImageCutInFileSystem);
    ASSERT_FALSE(cut.empty());
    // Set up before the disc is opened, so that what libbluray logs during the opening is caught.
    LogCapture log;
    std::string reason;
    try {
        Disc disc(cut);
    } catch (const enginecommon::EngineError& e) {
        reason = e.what();
    }
    // rfind with position 0 can match only at the start, so this asks that the message begins with
    // the text. If the disc had opened, reason would still be empty and the expectation would
    // fail.
    EXPECT_EQ(reason.rfind("The image \"" + cut + "\" is incomplete, as the image is cut short", 0),
              0u)
        << reason;
    EXPECT_EQ(reason.find("udfread"), std::string::npos) << reason;
    EXPECT_TRUE(log.contains("libbluray")) << log.text();
}

// Opening a disc leaves the process's standard error alone and holds no
// other disc's opening up: while one disc is held inside libbluray's open
// (its open of index.bdmv waits, as on a share that is slow to answer), what
// another thread writes to the standard error reaches it, and another disc
// opens.
TEST(DamagedDiscTest, OpeningADiscHoldsNeitherTheStandardErrorNorOtherDiscs) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    TestSupport::TempDir dir;
    // A copy of its own, because opens are held by path. Holding the index of the shared folder
    // would stop the second disc below as well.
    const std::string held = dir.file("held");
    ASSERT_TRUE(fx::copyDisc(fx::discFolder(), held));
    const std::string index = held + "/BDMV/index.bdmv";
    const std::string opened = dir.file("opened.txt");
    const std::string errors = dir.file("stderr.txt");
    // Declared before the threads, so it is destroyed after them and the standard error stays
    // redirected for as long as they run.
    const TestSupport::StandardErrorToFile capture(errors);
    ASSERT_TRUE(capture.taken());
    // From here on an open of this index waits until the release. The second path is a file that
    // gets content once the open has been reached, which is how the test learns of it. This has to
    // come before the thread starts, or the opening could slip past.
    tarvo_test_block_opens(index.c_str(), opened.c_str());
    // Lets the held opening go on.
    const auto release = [] { tarvo_test_release(); };
    // A failed ASSERT below returns from the test with the opening still held, and the thread
    // could then not end by itself. That is why release is handed over with it.
    TestSupport::JoinedThread opening(
        [&] {
            try {
                // Whether this disc opens in the end is of no interest here, only that its opening
                // is under way. The catch keeps a refusal from counting as an error of the thread.
                Disc disc(held);
            } catch (const enginecommon::EngineError&) {
            }
        },
        release);
    // The line and the second disc prove something only while the first opening is truly held, so
    // the test waits for the sign of it, for at most 60000 milliseconds.
    const bool inOpen =
        TestSupport::waitUntil([&] { return !TestSupport::readFile(opened).empty(); }, 60000);
    ASSERT_TRUE(inOpen) << "the disc's opening did not read its index within a minute";
    const std::string line = "A line of another thread while a disc opens\n";
    // Written straight to the descriptor, past any stream buffer, so it lands wherever the
    // standard error points at this very moment.
    ASSERT_EQ(::write(STDERR_FILENO, line.data(), line.size()), ssize_t(line.size()));
    std::string other;
    TestSupport::JoinedThread otherOpening(
        [&] {
            Disc disc(fx::discFolder());
            other = disc.name();
        },
        release);
    // Joined before the release on purpose: afterwards the second disc could open even if it had
    // waited for the first. An EXPECT, so that a failure still reaches the release below.
    EXPECT_TRUE(otherOpening.join(60000)) << "another disc waited for the held one to open";
    release();
    EXPECT_TRUE(opening.join());
    // Once this join has returned, the test may read what the second thread wrote to other without
    // a race.
    EXPECT_TRUE(otherOpening.join());
    EXPECT_EQ(otherOpening.error(), "");
    EXPECT_FALSE(other.empty());
    EXPECT_NE(TestSupport::readFile(errors).find(line), std::string::npos)
        << "the standard error was taken from the process while a disc opened";
}

TEST(DamagedDiscTest, ProtectionIsRecognisedAndTheDiscStillScanned) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    // The kind picks the fixture and is also the word the refusal has to contain, so the user is
    // told which protection it is.
    const struct {
        std::string kind;
        Protection protection;
    } cases[] = {{"AACS", Protection::Aacs}, {"BD+", Protection::BdPlus}};
    for (const auto& c : cases) {
        const std::string path = fx::encryptedDisc(c.kind);
        ASSERT_FALSE(path.empty());
        Disc disc(path);
        EXPECT_EQ(disc.protection(), c.protection) << c.kind;
        // Protection does not hinder the scan: the two titles of the default filter are found.
        // Only refuseProtected() throws, and a caller that needs to read the content has to call
        // it.
        EXPECT_EQ(scanDisc(disc, TitleFilter()).titles.size(), 2u);
        try {
            disc.refuseProtected();
            ADD_FAILURE() << c.kind << " not refused";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), ERR_BAD_STATE);
            EXPECT_NE(std::string(e.what()).find(c.kind), std::string::npos) << e.what();
        }
    }
}

TEST(ScanProgressTest, StagesAreToldAndAStopEndsTheScan) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP();
    }
    Disc disc(fx::discFolder());
    std::vector<int> stages;
    // The callback's true lets the scan go on. Only the first and the last stage are checked, so
    // stages in between may be added freely.
    scanDisc(disc, TitleFilter(), [&](int stage, unsigned) {
        stages.push_back(stage);
        return true;
    });
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), kStageStart);
    EXPECT_EQ(stages.back(), kStageCompleted);

    // Cleared so that the last entry comes from the second scan. That scan uses the same open
    // Disc, which therefore has to allow more than one.
    stages.clear();
    try {
        scanDisc(disc, TitleFilter(), [&](int stage, unsigned) {
            stages.push_back(stage);
            // Returning false at the play list stage asks for the stop. The scan then reports
            // kStageCancelled as its last stage and throws, so a stopped scan returns no
            // half-filled facts.
            return stage != kStagePlaylists;
        });
        ADD_FAILURE() << "the scan went on";
    } catch (const enginecommon::EngineError& e) {
        EXPECT_EQ(e.code(), ERR_BAD_STATE);
    }
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), kStageCancelled);
}

}  // namespace
