// convert_bench writing onto file systems as they behave, played by the file
// system shim (tests/support/preload) or mounted for real where the test may
// mount (FAT through FUSE with fusefat):
// - on NFS (links, no rename flags) another program saves a file under the
//   output's name at the instant of the commit: the save stays;
// - where the system neither renames without replacing nor links, and the
//   rename at the commit fails, nothing is left at the final name;
// - on FAT through FUSE, which renames a folder to a free name but never
//   onto a folder, a whole DVD copy is finished whole where the file system
//   keeps what a renamed folder holds, and fails before it takes its name,
//   naming the cause and leaving nothing, where it does not (fusefat); a
//   file conversion finishes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "DiscFixtures.h"
#include "FatFuseMount.h"
#include "MediaProbe.h"
#include "TestSupport.h"

using BenchCommand::BenchRun;
using BenchCommand::runBench;
using BenchCommand::valueOf;

namespace {

constexpr int kRunLimitMs = 300000;

// The files below root (not its folders), by path below it.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), root).string()] =
                TestSupport::readFile(entry.path().string());
        }
    }
    return files;
}

// The test DVD and a clip of one second, made in dir.
struct Sources {
    TestSupport::TempDir dir;
    std::string disc = DiscFixtures::dvdFolder();
    std::string clip = dir.file("clip.mp4");
    bool make() { return !disc.empty() && MediaProbe::makeClip(clip, 1, 160, 120, 25); }
};

}  // namespace

// NFS refuses rename flags but makes links: the output takes its name as a
// link, which fails when anything is there. Another program saves a file
// under that name at the instant of the commit (written beside it, then
// renamed onto the name): the save stays, and the output takes the next
// free name.
TEST(ConvertBenchFileSystems, ASaveUnderTheOutputsNameAtTheCommitStaysOnNfs) {
    TestSupport::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const std::string out = dir.mkdir("out");
    const std::string save = dir.write("out/.clip.mp4.saving", "another program's save");
    const BenchRun run =
        runBench({"--profile", "10001001", "--out", out, clip}, dir, kRunLimitMs,
                 {{"LD_PRELOAD", std::string(RENAME_RACE_PRELOAD) + ":" + FS_SHIM_PRELOAD},
                  {"FS_SHIM_NO_FLAGS", out},
                  {"RENAME_RACE_AT", out + "/clip.mp4"},
                  {"RENAME_RACE_FILE", save},
                  {"RENAME_RACE_NOTE", dir.file("race note")}});
    ASSERT_EQ(run.ending, "exited with 0") << run.output;
    ASSERT_EQ(TestSupport::readFile(dir.file("race note")).rfind("saved ", 0), 0u)
        << "the other program did not save at the commit: "
        << TestSupport::readFile(dir.file("race note"));
    EXPECT_TRUE(TestSupport::readFile(out + "/clip.mp4") == "another program's save")
        << "the save was replaced: " << run.output;
    EXPECT_EQ(valueOf(run.output, "output"), out + "/clip(0).mp4") << run.output;
    EXPECT_NEAR(MediaProbe::probe(out + "/clip(0).mp4").duration, 1.0, 0.2);
    EXPECT_EQ(MediaProbe::listFolder(out).size(), 2u) << run.output;
}

// Where the system neither renames without replacing nor links, the commit
// first takes the final name with an empty file (a folder, for a disc copy)
// of its own. When the rename onto it then fails, that placeholder goes:
// nothing is left at the final name, and the task says why.
TEST(ConvertBenchFileSystems, ARenameThatFailsWithoutLinksLeavesNothingAtTheName) {
    Sources sources;
    ASSERT_TRUE(sources.make());
    const std::string& disc = sources.disc;
    const std::string& clip = sources.clip;
    const TestSupport::TempDir& dir = sources.dir;
    const std::string discName = disc.substr(disc.rfind('/') + 1);
    const struct {
        const char* what;
        std::string profile;
        std::string input;
        std::string name;  // of the output
    } cases[] = {
        {"a file", "10001001", clip, "clip.mp4"},
        {"a whole DVD copy", "10001701", disc, discName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir.mkdir(std::string("out-") + c.name);
        const BenchRun run =
            runBench({"--profile", c.profile, "--out", out, c.input}, dir, kRunLimitMs,
                     {{"LD_PRELOAD", FS_SHIM_PRELOAD},
                      {"FS_SHIM_NO_LINKS", out},
                      {"FS_SHIM_RENAME_FAILS", out + "/" + c.name}});
        EXPECT_EQ(run.ending, "exited with 1") << run.output;
        const std::string reason = valueOf(run.output, "reason");
        EXPECT_NE(reason.find("Input/output error"), std::string::npos) << run.output;
        for (const std::string& name : MediaProbe::listFolder(out)) {
            EXPECT_EQ(name[0], '.')
                << "\"" << name << "\" is left at the final name: " << run.output;
        }
    }
}

// FAT through FUSE (fusefat) makes no links, takes no rename flags, and
// renames a folder to a free name but never onto a folder, not even an
// empty one. Where the file system keeps what a folder holds when the
// folder is renamed, a whole DVD copy onto it ends finished with every file
// of the disc. fusefat (0.1a, Debian 12) loses it: the copy fails before
// anything takes its name, naming the cause, and leaves nothing in the
// folder (not its unfinished copy either), never a folder at the copy's
// name that lost its files. It never fails as if the folder were
// immutable. A file conversion finishes there. Run on a fusefat mount where
// one can be made, and on folders the shim makes answer as FAT through FUSE
// that keeps, and that loses, what a renamed folder holds.
TEST(ConvertBenchFileSystems, AWholeDvdCopyOntoFatThroughFuse) {
    Sources sources;
    ASSERT_TRUE(sources.make());
    const std::string& disc = sources.disc;
    const std::string& clip = sources.clip;
    const TestSupport::TempDir& dir = sources.dir;
    TestSupport::FatFuseMount fat;
    if (!fat.unavailable().empty()) {
        std::printf("only the shim: %s\n", fat.unavailable().c_str());
    }
    const struct {
        const char* what;
        std::string folder;
        BenchCommand::Settings settings;
        bool keeps;  // what a folder holds when the folder is renamed
    } places[] = {
        {"a folder answering as FAT through FUSE",
         dir.mkdir("shim"),
         {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_FAT", dir.file("shim")}},
         true},
        {"a folder answering as fusefat, which loses what a renamed folder holds",
         dir.mkdir("loses"),
         {{"LD_PRELOAD", FS_SHIM_PRELOAD},
          {"FS_SHIM_FAT", dir.file("loses")},
          {"FS_SHIM_FAT_LOSES", dir.file("loses")}},
         false},
        {"a fusefat mount", fat.folder(), {}, false},
    };
    for (const auto& place : places) {
        if (place.folder == fat.folder() && !fat.unavailable().empty()) {
            continue;
        }
        SCOPED_TRACE(place.what);
        const BenchRun copy = runBench({"--profile", "10001701", "--out", place.folder, disc}, dir,
                                       kRunLimitMs, place.settings);
        if (place.keeps) {
            ASSERT_EQ(copy.ending, "exited with 0") << copy.output;
            const std::string output = valueOf(copy.output, "output");
            ASSERT_FALSE(output.empty()) << copy.output;
            EXPECT_EQ(filesBelow(output), filesBelow(disc)) << copy.output;
        } else {
            EXPECT_EQ(copy.ending, "exited with 1") << copy.output;
            EXPECT_NE(valueOf(copy.output, "reason")
                          .find("cannot take its name: the destination's file system does not "
                                "keep what a folder holds when the folder is renamed"),
                      std::string::npos)
                << copy.output;
            EXPECT_EQ(MediaProbe::listFolder(place.folder), std::vector<std::string>{})
                << "left in the folder: " << copy.output;
        }
        const BenchRun file = runBench({"--profile", "10001001", "--out", place.folder, clip}, dir,
                                       kRunLimitMs, place.settings);
        ASSERT_EQ(file.ending, "exited with 0") << file.output;
        EXPECT_NEAR(MediaProbe::probe(place.folder + "/clip.mp4").duration, 1.0, 0.2);
    }
}
