// The final step of a conversion never replaces a file it was not told it
// may: a file at the output's name (there all along, or come while the task
// ran) stays, and the output takes the next free name as the Rename rule
// counts; only a file the Overwrite rule gave up when the task began is
// replaced, and only while it is still that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

#include "MediaProbe.h"
#include "OutputFiles.h"
#include "Pipeline.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Every file of folder with what it holds.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const std::string& name : MediaProbe::listFolder(folder)) {
        found[name] = TestSupport::readFile(folder + "/" + name);
    }
    return found;
}

}  // namespace

TEST(OutputCommit, ReplacesOnlyTheFileGivenUpAndElseTakesTheNextFreeName) {
    using Files = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::string finalName;
        Files before;      // in the folder when the task began
        bool overwrite;    // the Overwrite rule: what is there then may go
        std::function<void(const TestSupport::TempDir&)> meanwhile;
        std::string written;  // the name the output takes
        Files after;          // the folder in the end, the output included
    };
    const auto nothing = [](const TestSupport::TempDir&) {};
    const auto appears = [](const TestSupport::TempDir& dir) { dir.write("movie.mp4", "new"); };
    const auto removed = [](const TestSupport::TempDir& dir) {
        ASSERT_EQ(::unlink(dir.file("movie.mp4").c_str()), 0);
    };
    // Removed and written anew: likely the same inode number, another file.
    const auto renewed = [&](const TestSupport::TempDir& dir) {
        removed(dir);
        appears(dir);
    };
    const Case cases[] = {
        {"nothing there", "movie.mp4", {}, false, nothing, "movie.mp4", {{"movie.mp4", "output"}}},
        {"a file there all along",
         "movie.mp4",
         {{"movie.mp4", "old"}},
         false,
         nothing,
         "movie(0).mp4",
         {{"movie.mp4", "old"}, {"movie(0).mp4", "output"}}},
        {"a file come while the task ran",
         "movie.mp4",
         {},
         false,
         appears,
         "movie(0).mp4",
         {{"movie.mp4", "new"}, {"movie(0).mp4", "output"}}},
        {"the next names taken too",
         "movie.mp4",
         {{"movie.mp4", "a"}, {"movie(0).mp4", "b"}, {"movie(1).mp4", "c"}},
         false,
         nothing,
         "movie(2).mp4",
         {{"movie.mp4", "a"}, {"movie(0).mp4", "b"}, {"movie(1).mp4", "c"},
          {"movie(2).mp4", "output"}}},
        {"a counted name counts on",
         "movie(3).mp4",
         {{"movie(3).mp4", "old"}},
         false,
         nothing,
         "movie(4).mp4",
         {{"movie(3).mp4", "old"}, {"movie(4).mp4", "output"}}},
        {"no extension", "movie", {{"movie", "old"}}, false, nothing, "movie(0)",
         {{"movie", "old"}, {"movie(0)", "output"}}},
        {"overwrite: the file given up",
         "movie.mp4",
         {{"movie.mp4", "old"}},
         true,
         nothing,
         "movie.mp4",
         {{"movie.mp4", "output"}}},
        {"overwrite: nothing given up, a file come meanwhile",
         "movie.mp4",
         {},
         true,
         appears,
         "movie(0).mp4",
         {{"movie.mp4", "new"}, {"movie(0).mp4", "output"}}},
        {"overwrite: the file given up replaced by another",
         "movie.mp4",
         {{"movie.mp4", "old"}},
         true,
         renewed,
         "movie(0).mp4",
         {{"movie.mp4", "new"}, {"movie(0).mp4", "output"}}},
        {"overwrite: the file given up removed",
         "movie.mp4",
         {{"movie.mp4", "old"}},
         true,
         removed,
         "movie.mp4",
         {{"movie.mp4", "output"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        for (const auto& file : c.before) {
            dir.write(file.first, file.second);
        }
        const std::string finalPath = dir.file(c.finalName);
        const ReplaceableFiles givenUp = c.overwrite ? filesInPlace(finalPath) : ReplaceableFiles{};
        TemporaryOutput output(finalPath);
        FILE* f = std::fopen(output.path().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("output", f);
        std::fclose(f);
        c.meanwhile(dir);
        output.commit(givenUp);
        EXPECT_EQ(output.finalPath(), dir.file(c.written));
        EXPECT_EQ(contents(dir.path()), c.after);
    }
}

// The parts of a size split keep one name: where the name of one of them
// is taken, the whole series takes the next free name and the task tells
// the name it wrote. What was at the old names stays, also a part the
// Overwrite rule gave up (a series is not begun where it cannot be ended).
TEST(OutputCommit, APartsNameTakenMovesTheWholeSeries) {
    ASSERT_FALSE(TestClips::longClip().empty());
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "the first part's file given up" : "nothing given up");
        TestSupport::TempDir out;
        const std::string first = out.write("movie_Part1.mkv", "the user's first");
        ConvertJob job;
        if (overwrite) {
            job.replaceable = filesInPlace(out.file("movie.mkv"));
            ASSERT_EQ(job.replaceable.size(), 1u);
        }
        // Taken after the task was given its files.
        const std::string second = out.write("movie_Part2.mkv", "the user's");
        job.inputPath = TestClips::longClip();
        job.outputPath = out.file("movie.mkv");
        job.videoMode = job.audioMode = StreamMode::Copy;
        job.maxBytesPerFile = MediaProbe::fileSize(TestClips::longClip()) / 2;
        Pipeline pipeline(job);
        ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
        EXPECT_EQ(pipeline.outputPath(), out.file("movie(0).mkv"));
        const std::vector<std::string> parts = pipeline.outputFiles();
        ASSERT_GE(parts.size(), 2u);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(nameOf(parts[i]), "movie(0)_Part" + std::to_string(i + 1) + ".mkv");
            EXPECT_TRUE(MediaProbe::probe(parts[i]).readable) << parts[i];
        }
        EXPECT_EQ(TestSupport::readFile(first), "the user's first");
        EXPECT_EQ(TestSupport::readFile(second), "the user's");
        EXPECT_EQ(MediaProbe::listFolder(out.path()).size(), parts.size() + 2);
    }
}
