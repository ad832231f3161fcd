// A title read as a program stream: its streams under their DVD ids, the
// length of the chapters chosen, the subpicture palette, one clock over
// the VOB files it is authored from; a VOB file that is
// damaged or cannot be read named with what is wrong with it; scrambled
// discs recognised and never read; whole-disc copies byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DvdCopy.h"
#include "DiscFixtures.h"
#include "DiscReader.h"
#include "DvdScan.h"
#include "EngineError.h"
#include "EngineThrow.h"
#include "ScrambleCheck.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "TitleDamage.h"
#include "TitleInput.h"

namespace {

namespace fs = std::filesystem;

const AVStream* streamWithId(const AVFormatContext* input, int id) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->id == id) {
            return input->streams[i];
        }
    }
    return nullptr;
}

// Seconds from the first to the last video timestamp read, plus a frame.
double videoSpan(AVFormatContext* input) {
    const AVStream* video = streamWithId(input, enginedvd::kVideoStreamId);
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE;
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == video->index && packet->pts != AV_NOPTS_VALUE) {
            first = first == AV_NOPTS_VALUE ? packet->pts : std::min(first, packet->pts);
            last = last == AV_NOPTS_VALUE ? packet->pts : std::max(last, packet->pts);
        }
        av_packet_unref(packet.get());
    }
    return (last - first) * av_q2d(video->time_base) + 1001.0 / 30000.0;
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y &&
           std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

TEST(TitleInputTest, CarriesTheTitlesStreamsUnderTheirIds) {
    for (const std::string& disc : {DiscFixtures::dvdFolder(), DiscFixtures::dvdImage()}) {
        SCOPED_TRACE(disc);
        ASSERT_FALSE(disc.empty());
        enginecommon::InputFormatPtr input = enginedvd::openTitleInput(disc, {1, 1, 0, 1});
        for (int id : {0x1E0, 0x80, 0x81, 0x20, 0x21}) {
            EXPECT_NE(streamWithId(input.get(), id), nullptr) << std::hex << id;
        }
        const AVStream* subtitle = streamWithId(input.get(), 0x20);
        ASSERT_NE(subtitle, nullptr);
        const std::string setup(reinterpret_cast<const char*>(subtitle->codecpar->extradata),
                                subtitle->codecpar->extradata_size);
        EXPECT_EQ(setup.rfind("size: 720x480\npalette: ", 0), 0u) << setup;
        EXPECT_NEAR(input->duration / double(AV_TIME_BASE), DiscFixtures::kTitle1Length, 0.05);
        EXPECT_NEAR(videoSpan(input.get()), DiscFixtures::kTitle1Length, 0.05);
    }
}

TEST(TitleInputTest, ReadsOnlyTheChosenChapters) {
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    const enginedvd::DiscReader reader(enginedvd::locateDisc(disc));
    const enginedvd::TitleFacts title = *enginedvd::scanDisc(reader).title(1);
    struct Case {
        int first, last;
    };
    for (const Case c : {Case{2, 3}, Case{1, 1}, Case{3, 0}}) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        const int last = c.last > 0 ? c.last : 3;
        double expected = 0;
        for (int i = c.first; i <= last; ++i) {
            expected += title.chapters[i - 1].length;
        }
        enginecommon::InputFormatPtr input =
            enginedvd::openTitleInput(disc, {1, c.first, c.last, 1});
        EXPECT_NEAR(input->duration / double(AV_TIME_BASE), expected, 0.001);
        EXPECT_NEAR(videoSpan(input.get()), expected, 0.05);
    }
}

// A title read as its pictures are shown, on one clock: its length and its
// chapters' starts are where its pictures are on the stream's clock, to
// within a frame. A long NTSC title's information files count its pictures,
// 30 to a second of their time codes, while the pictures are shown at
// 30000/1001 a second (its ten minutes of time code last 600.6 s); a title
// authored from several VOB files has timestamps that restart with each
// file's cell, and its cells follow one another.
TEST(TitleInputTest, ATitleLastsAsLongAsItsPicturesAndItsChaptersBeginWhereTheirsDo) {
    constexpr double kFrame = 1001.0 / 30000;
    struct Case {
        const char* name;
        std::string disc;
        int pictures;
        std::vector<int> chapters;  // their first pictures
    };
    const Case cases[] = {
        {"a long NTSC title", DiscFixtures::longNtscDvdFolder(), DiscFixtures::kLongPictures,
         {std::begin(DiscFixtures::kLongChapterPictures),
          std::end(DiscFixtures::kLongChapterPictures)}},
        {"a title of three VOB files", DiscFixtures::multiVobDvdFolder(),
         DiscFixtures::kMultiVobPictures,
         {std::begin(DiscFixtures::kMultiVobChapterPictures),
          std::end(DiscFixtures::kMultiVobChapterPictures)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.disc.empty());
        std::vector<enginedvd::ChapterStart> starts;
        enginecommon::InputFormatPtr input =
            enginedvd::openTitleInput(c.disc, {1, 1, 0, 1}, nullptr, &starts);
        const double length = input->duration / double(AV_TIME_BASE);
        EXPECT_NEAR(length, c.pictures * kFrame, kFrame);
        EXPECT_NEAR(videoSpan(input.get()), length, kFrame);
        ASSERT_EQ(starts.size(), c.chapters.size());
        for (const enginedvd::ChapterStart& start : starts) {
            SCOPED_TRACE("chapter " + std::to_string(start.chapter));
            EXPECT_NEAR(start.title, c.chapters[start.chapter - 1] * kFrame, kFrame);
            EXPECT_NEAR(start.title, start.stream - starts.front().stream, kFrame);
        }
    }
}

TEST(TitleInputTest, RefusesWhatTheDiscLacks) {
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    struct Case {
        enginedvd::TitleSelection selection;
        int code;
    };
    const Case cases[] = {{{9, 1, 0, 1}, ERR_NOT_FOUND},
                          {{1, 2, 5, 1}, ERR_BAD_PARAM},
                          {{1, 3, 2, 1}, ERR_BAD_PARAM},
                          {{1, 1, 0, 2}, ERR_BAD_PARAM}};
    for (const Case& c : cases) {
        try {
            enginedvd::openTitleInput(disc, c.selection);
            ADD_FAILURE() << "title " << c.selection.title << " opened";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
    }
    // A title whose title set cannot be read says so.
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.path()));
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        ASSERT_TRUE(DiscFixtures::truncateFile(dir.file(std::string("VIDEO_TS/") + file), 100));
    }
    try {
        enginedvd::openTitleInput(dir.path(), {1, 1, 0, 1});
        ADD_FAILURE() << "a title of a damaged title set opened";
    } catch (const enginecommon::EngineError& e) {
        EXPECT_EQ(e.code(), ERR_NOT_FOUND);
        EXPECT_NE(std::string(e.what()).find("the information of title set 1 cannot be read"),
                  std::string::npos)
            << e.what();
    }
}

// The first title set's VOB file overwritten with random bytes (its
// information files intact) is damaged; emptied, it cannot be read. Either
// way the failure names the file and the first byte where it went wrong.
TEST(TitleInputTest, ADamagedOrUnreadableVobIsNamedWithWhatIsWrong) {
    const struct {
        const char* name;
        bool random;
        bool damaged;
        const char* says;
    } cases[] = {
        {"random bytes", true, true,
         "is damaged: the data of title 1 in it is no MPEG program stream"},
        {"emptied", false, false, "cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.path()));
        const std::string vob = dir.file("VIDEO_TS/VTS_01_1.VOB");
        const auto size = fs::file_size(vob);
        {
            std::ofstream out(vob, std::ios::binary | std::ios::trunc);
            std::mt19937 random(20261214);
            for (std::uintmax_t i = 0; c.random && i < size; ++i) {
                out.put(static_cast<char>(random() & 0xff));
            }
            ASSERT_TRUE(out.good());
        }
        try {
            enginedvd::openTitleInput(dir.path(), {1, 1, 0, 1});
            ADD_FAILURE() << "the title opened";
        } catch (const enginecommon::EngineError& e) {
            const std::string what = e.what();
            EXPECT_EQ(dynamic_cast<const enginedvd::DamagedTitle*>(&e) != nullptr, c.damaged)
                << what;
            EXPECT_EQ(e.code(), ERR_BAD_FORMAT);
            EXPECT_EQ(what.rfind("\"" + vob + "\" " + c.says, 0), 0u) << what;
            EXPECT_NE(what.find("the first at byte 0"), std::string::npos) << what;
        }
    }
}

TEST(ScrambleTest, ScrambledVideoIsRecognisedAndNeverRead) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.path()));
    {
        const enginedvd::DiscReader clear(enginedvd::locateDisc(dir.path()));
        EXPECT_FALSE(enginedvd::isDiscScrambled(clear, enginedvd::scanDisc(clear)));
    }
    EXPECT_GT(DiscFixtures::markScrambled(dir.file("VIDEO_TS/VTS_01_1.VOB")), 100);
    const enginedvd::DiscReader reader(enginedvd::locateDisc(dir.path()));
    EXPECT_TRUE(enginedvd::isDiscScrambled(reader, enginedvd::scanDisc(reader)));
    try {
        enginedvd::openTitleInput(dir.path(), {1, 1, 0, 1});
        ADD_FAILURE() << "a scrambled title was read";
    } catch (const enginecommon::EngineError& e) {
        EXPECT_EQ(e.code(), ERR_BAD_STATE);
        EXPECT_NE(std::string(e.what()).find("scrambled"), std::string::npos) << e.what();
    }
}

TEST(DiscCopyTest, CopiesEveryFileByteForByte) {
    TestSupport::TempDir dir;
    const std::string folder = DiscFixtures::dvdFolder();
    const std::string image = DiscFixtures::dvdImage();
    ASSERT_FALSE(folder.empty());
    ASSERT_FALSE(image.empty());
    struct Case {
        std::string source;
        std::string sourceFolder;  // where the copied files come from
        std::string below;         // where they land below the destination
    };
    const Case cases[] = {{folder, folder + "/VIDEO_TS", "VIDEO_TS"},
                          {folder + "/VIDEO_TS/VIDEO_TS.IFO", folder + "/VIDEO_TS", "VIDEO_TS"},
                          {image, fs::path(image).parent_path().string(), ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string destination = dir.file("copy" + std::to_string(n++));
        int64_t lastDone = 0, total = 0;
        enginedvd::DiscCopyControl control;
        control.progress = [&](int64_t done, int64_t all) {
            EXPECT_GE(done, lastDone);
            lastDone = done;
            total = all;
        };
        const std::vector<std::string> written =
            enginedvd::copyDisc(c.source, destination, control);
        EXPECT_EQ(total, enginedvd::discCopySize(c.source));
        EXPECT_EQ(lastDone, total);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(c.sourceFolder)) {
            if (c.below.empty() && entry.path().extension() != ".iso") {
                continue;
            }
            ++files;
            const fs::path copy = fs::path(destination) / c.below / entry.path().filename();
            EXPECT_TRUE(sameBytes(entry.path(), copy)) << copy;
        }
        EXPECT_EQ(static_cast<int>(written.size()), files);
        EXPECT_GT(files, 0);
    }
}

TEST(DiscCopyTest, RefusesAndLeavesNothingBehind) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("scrambled")));
    DiscFixtures::markScrambled(dir.file("scrambled/VIDEO_TS/VTS_01_1.VOB"));
    dir.mkdir("taken");
    struct Case {
        std::string source, destination;
        int code;
    };
    const Case cases[] = {{dir.file("scrambled"), dir.file("out1"), ERR_BAD_STATE},
                          {DiscFixtures::dvdFolder(), dir.file("taken"), ERR_DUPLICATED}};
    for (const Case& c : cases) {
        try {
            enginedvd::copyDisc(c.source, c.destination, {});
            ADD_FAILURE() << c.source << " was copied";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("out1")));

    enginedvd::DiscCopyControl stopping;
    int calls = 0;
    stopping.progress = [&](int64_t, int64_t) { ++calls; };
    stopping.stopped = [&] { return calls > 0; };
    EXPECT_THROW(enginedvd::copyDisc(DiscFixtures::dvdFolder(), dir.file("out2"), stopping),
                 enginecommon::EngineError);

    // A title's video changed after it was written, before it is read back.
    enginedvd::DiscCopyControl damage;
    int damaged = 0;
    damage.written = [&](const std::string& path) {
        if (fs::path(path).filename() == "VTS_01_1.VOB") {
            damaged += TestSupport::flipMiddleByte(path) ? 1 : 0;
        }
    };
    try {
        enginedvd::copyDisc(DiscFixtures::dvdFolder(), dir.file("out3"), damage);
        ADD_FAILURE() << "a damaged copy was kept";
    } catch (const enginecommon::EngineError& e) {
        EXPECT_EQ(e.code(), ERR_BAD_FORMAT) << e.what();
        EXPECT_NE(std::string(e.what()).find("VTS_01_1.VOB\" differs from its source"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(damaged, 1);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("out2"), std::string::npos) << entry.path();
        EXPECT_EQ(name.find("out3"), std::string::npos) << entry.path();
    }
}

// A disc that changes while it is copied gives files each faithful to what
// was read: the finished copy is judged as a disc before it takes its name,
// and one that is no whole disc is not kept. A VOB file cut short after the
// disc was judged whole (before its copy begins), an image cut short while
// it is copied; and a destination folder removed while the copy is made,
// named as the folder that vanished.
TEST(DiscCopyTest, ACopyIsJudgedAfterCopying) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dir.file("shrinking")));
    const std::string vob = dir.file("shrinking/VIDEO_TS/VTS_01_1.VOB");
    const long vobBytes = long(fs::file_size(vob));
    enginedvd::DiscCopyControl cutVob;
    cutVob.written = [&](const std::string& path) {
        if (fs::path(path).filename() == "VTS_01_0.IFO") {
            EXPECT_TRUE(DiscFixtures::truncateFile(vob, vobBytes / 2 / 2048 * 2048));
        }
    };
    const std::string image = dir.file("shrinking.iso");
    fs::copy_file(DiscFixtures::dvdImage(), image);
    const long imageBytes = long(fs::file_size(image));
    enginedvd::DiscCopyControl cutImage;
    cutImage.progress = [&](int64_t done, int64_t) {
        if (long(fs::file_size(image)) == imageBytes && done < imageBytes) {
            EXPECT_TRUE(DiscFixtures::truncateFile(image, imageBytes * 3 / 4 / 2048 * 2048));
        }
    };
    ASSERT_TRUE(fs::create_directory(dir.file("removed")));
    enginedvd::DiscCopyControl removeFolder;
    removeFolder.written = [&](const std::string&) { fs::remove_all(dir.file("removed")); };
    struct Case {
        std::string source, destination;
        const enginedvd::DiscCopyControl& control;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {dir.file("shrinking"), dir.file("vob copy"), cutVob, ERR_END_OF_DATA,
         "The disc \"" + dir.file("shrinking/VIDEO_TS") +
             "\" changed while it was copied: its copy is incomplete (the VOB files of title "
             "set 1 hold "},
        {image, dir.file("image copy"), cutImage, ERR_END_OF_DATA,
         "The disc \"" + image + "\" changed while it was copied: its copy is incomplete ("},
        {DiscFixtures::dvdFolder(), dir.file("removed/copy"), removeFolder, ERR_SYSTEM_CALL,
         "The folder \"" + dir.file("removed") + "\" was removed while the copy \"" +
             dir.file("removed/copy") + "\" was made in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        const TestSupport::Thrown end =
            TestSupport::thrownBy([&] { enginedvd::copyDisc(c.source, c.destination, c.control); });
        EXPECT_EQ(end.code, c.code) << end.reason;
        EXPECT_EQ(end.reason.rfind(c.says, 0), 0u) << end.reason;
        EXPECT_EQ(end.reason.find(".partial-"), std::string::npos) << end.reason;
        EXPECT_FALSE(fs::exists(c.destination));
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"shrinking", "shrinking.iso"}));
}

// Every path below root, folders marked with a trailing "/".
std::vector<std::string> pathsBelow(const std::string& root) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        paths.push_back(fs::relative(entry.path(), root).string() +
                        (entry.is_directory() ? "/" : ""));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A copy into the disc's VIDEO_TS folder, into any other folder of the
// disc (its AUDIO_TS, its jacket pictures) or onto the folder holding them,
// however the source and the destination are spelled, is refused before
// anything is written. A folder beside VIDEO_TS (where "the source's
// folder" puts a copy) and one whose name only begins like the disc's are
// no part of what is copied.
TEST(DiscCopyTest, ACopyIntoTheDiscItselfIsRefused) {
    TestSupport::TempDir dir;
    const std::string own = dir.file("own");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(own));
    fs::create_directory_symlink(own, dir.file("disc link"));
    // The disc's AUDIO_TS, as a disc copied from elsewhere may case it.
    std::error_code gone;
    fs::remove_all(own + "/AUDIO_TS", gone);
    fs::create_directory(own + "/audio_ts");
    std::ofstream(own + "/audio_ts/NOTE.TXT") << "audio";
    fs::create_directory(own + "/JACKET_P");
    const std::vector<std::string> before = pathsBelow(own);
    struct Case {
        std::string source, destination;
    };
    const Case cases[] = {
        {own, own + "/VIDEO_TS/copy"},
        {own, own},
        {own + "/VIDEO_TS/VIDEO_TS.IFO", own + "/VIDEO_TS/copy/"},
        {own + "/VIDEO_TS", own + "/VIDEO_TS/../VIDEO_TS/x/y"},
        {own, dir.file("disc link/VIDEO_TS/copy")},
        {dir.file("disc link"), own + "//VIDEO_TS/./copy"},
        {dir.file("disc link"), own + "/VIDEO_TS/.."},
        {own, own + "/audio_ts/copy"},
        {own, own + "/JACKET_P/copy"},
        {own + "/VIDEO_TS/VTS_01_0.IFO", own + "/JACKET_P/x/copy"},
    };
    for (const Case& c : cases) {
        const TestSupport::Thrown refusal =
            TestSupport::thrownBy([&] { enginedvd::copyDisc(c.source, c.destination, {}); });
        EXPECT_EQ(refusal.code, ERR_BAD_PARAM) << c.destination << ": " << refusal.reason;
        EXPECT_NE(refusal.reason.find("choose a folder outside the disc"), std::string::npos)
            << refusal.reason;
    }
    EXPECT_EQ(pathsBelow(own), before);
    for (const std::string& beside : {dir.file("own copy"), own + "/copy"}) {
        enginedvd::copyDisc(own, beside, {});
        EXPECT_TRUE(sameBytes(own + "/VIDEO_TS/VTS_01_1.VOB", beside + "/VIDEO_TS/VTS_01_1.VOB"))
            << beside;
        EXPECT_TRUE(sameBytes(own + "/audio_ts/NOTE.TXT", beside + "/AUDIO_TS/NOTE.TXT")) << beside;
    }
    EXPECT_EQ(pathsBelow(own + "/VIDEO_TS"), pathsBelow(dir.file("own copy/VIDEO_TS")));
}

}  // namespace
