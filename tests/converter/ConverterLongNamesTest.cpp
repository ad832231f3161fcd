// Output names no file can take, given to the converter library by its
// caller: names longer than the destination's file system takes (a legal
// 255-byte ".ts" source named after gives a 256-byte ".mp4" name), refused
// with a reason naming the name, its length and the limit; and names of
// existing folders. The task is refused before any work and nothing is left
// behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "AVBased.h"
#include "ConverterKit.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;
constexpr int kFullDiscCopy = 10001701;
constexpr int kMkvLosslessCopy = 10001703;

// How the one task converting source into output ended, run alone, and the
// bytes it wrote (state -1 when it was not added or did not end).
struct Ran {
    TaskEnd end;
    int64_t bytes = -1;
};

Ran runAlone(const std::string& source, const std::string& output, AVBased::IProfile* profile,
             const char* importer) {
    AppLog log;
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(source.c_str(), output.c_str(), profile, 0, importer);
    Ran ran;
    if (id >= 0 && runToEnd(*converter)) {
        const AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
        ran.end = taskEnd(info);
        ran.bytes = info->bytesWritten.load();
    }
    return ran;
}

// A task refused as given, before anything was converted or copied.
void expectRefusedBeforeAnyWork(const Ran& ran) {
    EXPECT_EQ(ran.end.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_EQ(ran.end.failure, AVBased::CONVERT_FAILURE_BAD_JOB) << ran.end.reason;
    EXPECT_EQ(ran.bytes, 0);
}

}  // namespace

TEST(ConverterLongNames, NameBeyondTheFileSystemsLimitIsRefusedBeforeAnyWork) {
    ASSERT_FALSE(TestClips::clip().empty());
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir sources;
    const long limitValue = ::pathconf(sources.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limitValue, 8);
    const std::size_t limit = static_cast<std::size_t>(limitValue);
    // A source whose name is as long as names get.
    const std::string stem(limit - 3, 's');
    const std::string source = sources.file(stem + ".ts");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-i " + TestClips::clip() + " -c copy -f mpegts '" + source + "'"));
    enginetimeline::Timeline timeline;
    timeline.items.push_back(TimelineKit::item(source));
    const std::string task = TimelineKit::save(timeline, sources.path());
    timeline.items.push_back(TimelineKit::item(TestClips::clip()));
    const std::string twoItems = TimelineKit::save(timeline, sources.path(), "two.seix");

    // A disc in a folder with a long name, whose title is named after it.
    const std::string discName(limit - 10, 'L');
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(sources.file(discName)));
    const std::string title = sources.file(discName) + "?movieid=1&vstreamid=" +
                              std::to_string(AVBased::DVD_VIDEO_STREAM_ID) + "&astreamid=128";

    ProfilePtr mp4 = installedProfile(kMp4H264);
    ProfilePtr copy = installedProfile(kFullDiscCopy);
    ProfilePtr mkv = installedProfile(kMkvLosslessCopy);
    ASSERT_TRUE(mp4 && copy && mkv);
    struct Case {
        const char* what;
        std::string source;
        const char* importer;
        AVBased::IProfile* profile;
        std::string name;  // of the output, in its own folder
    };
    const Case cases[] = {
        {"a media file", source, nullptr, mp4.get(), stem + ".mp4"},
        {"a timeline, as the program adds it", task, AVBased::IMPORTER_SIMPLE_EDIT, mp4.get(),
         stem + ".mp4"},
        {"a timeline of two items", twoItems, AVBased::IMPORTER_SIMPLE_EDIT, mp4.get(),
         stem + ".mp4"},
        {"a DVD title named after its disc", title, AVBased::IMPORTER_DVD, mkv.get(),
         discName + "_Title1.mkv"},
        {"a whole-disc copy", disc, AVBased::CONVERT_SOURCE_DVD, copy.get(),
         std::string(limit + 1, 'D')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir out;
        const Ran ran = runAlone(c.source, out.file(c.name), c.profile, c.importer);
        expectRefusedBeforeAnyWork(ran);
        const std::string& reason = ran.end.reason;
        EXPECT_NE(reason.find(" is " + std::to_string(c.name.size()) + " bytes long"),
                  std::string::npos)
            << reason;
        EXPECT_NE(reason.find("at most " + std::to_string(limit) + " bytes"), std::string::npos)
            << reason;
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    }
}

// A folder where the output (or the first part of an output split by size)
// would go: refused at once, not after the whole conversion when the
// finished file cannot take the folder's name; the folder stays as it was.
TEST(ConverterFolderNames, AnOutputNamedLikeAFolderIsRefusedBeforeAnyWork) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir sources;
    enginetimeline::Timeline timeline;
    timeline.items.push_back(TimelineKit::item(TestClips::clip()));
    timeline.items.push_back(TimelineKit::item(TestClips::clip()));
    const std::string twoItems = TimelineKit::save(timeline, sources.path(), "two.seix");
    ProfilePtr mp4 = installedProfile(kMp4H264);
    ProfilePtr split = installedProfile(kMp4H264);
    ASSERT_TRUE(mp4 && split);
    split->CreateOptions(2);
    split->GetOptions()->SetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE, 200000.0);
    const struct {
        const char* what;
        std::string source;
        const char* importer;
        AVBased::IProfile* profile;
        const char* folder;  // in the output's folder, where "movie.mp4" is asked for
    } cases[] = {
        {"a media file", TestClips::clip(), nullptr, mp4.get(), "movie.mp4"},
        {"a timeline of two items", twoItems, AVBased::IMPORTER_SIMPLE_EDIT, mp4.get(),
         "movie.mp4"},
        {"parts of a size", TestClips::clip(), nullptr, split.get(), "movie_Part1.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir out;
        const std::string folder = out.mkdir(c.folder);
        const std::string inside = out.write(std::string(c.folder) + "/kept.txt", "the user's");
        const Ran ran = runAlone(c.source, out.file("movie.mp4"), c.profile, c.importer);
        expectRefusedBeforeAnyWork(ran);
        EXPECT_NE(ran.end.reason.find("\"" + folder + "\" is an existing folder"),
                  std::string::npos)
            << ran.end.reason;
        EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{c.folder});
        EXPECT_EQ(TestSupport::readFile(inside), "the user's");
    }
}
