// Outputs on file systems this machine may not have at hand, made to answer
// as such by the file system shim (tests/support/preload) in a run of this
// suite's own tests (OutputUnderShim.*, skipped when not under the shim),
// or mounted for real from loop images where the test may mount:
// - a size split under the Overwrite rule whose commit fails at a later
//   part keeps the files the rule gave up, and every finished part;
// - where no birth time or generation number is kept, a killed run's
//   partial is left (the log says so) and a user's file that took a freed
//   inode is never taken for it; where only one of the two is kept, that
//   one tells the user's file;
// - a killed run's partial on a file system that is away is kept in the
//   record, and swept once the file system is mounted again, also on
//   another device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AbandonedEntries.h"
#include "ChildProcess.h"
#include "ConvertFailure.h"
#include "LogCapture.h"
#include "LoopImage.h"
#include "MediaProbe.h"
#include "OutputFiles.h"
#include "Pipeline.h"
#include "ScopedEnv.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "UnderShim.h"

using namespace kovrane;

namespace {

constexpr int kShimRunLimitMs = 300000;

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The path of a temporary output made for finalPath by a process that is
// then killed ("" when it could not be made); that process sweeps nothing.
std::string partialOfAKilledRun(const std::string& finalPath) {
    return TestSupport::saidByAKilledChild(
        [&] { return (new TemporaryOutput(finalPath, false))->path(); });
}

// A user removes a killed run's partial and at once writes a file of their
// own under its name (which gets the freed inode where the file system
// hands it out again at once).
void userFileInItsPlace(const std::string& partial) {
    ASSERT_EQ(::unlink(partial.c_str()), 0);
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "the user's", 10), 10);
    ::close(fd);
}

// Another conversion into folder: it sweeps the folder first.
void convertInto(const std::string& folder) {
    ConvertJob job;
    job.inputPath = TestClips::clip();
    job.outputPath = folder + "/next.mkv";
    job.videoMode = job.audioMode = StreamMode::Copy;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
}

// Whether a run that has ended left an entry in folder, by the records.
bool notedIn(const std::string& folder) {
    const std::vector<std::string> folders = TarvoBased::abandonedFolders();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// The birth time of path; 0 where the file system keeps none.
int64_t birthOf(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
        (info.stx_mask & STATX_BTIME) == 0) {
        return 0;
    }
    return int64_t{info.stx_btime.tv_sec} * 1000000000 + info.stx_btime.tv_nsec;
}

// A killed run leaves two partials in folder; the user removes one and
// writes a file of their own under its name, which gets the freed inode
// (made again while it gets the partial's birth time too: two files made
// within one tick of the clock share it, and nothing tells them apart).
// The next conversion into the folder takes the untouched partial and
// leaves the user's file.
void aUsersFileInAFreedInodeStays(const std::string& folder) {
    const std::string untouched = partialOfAKilledRun(folder + "/first.mp4");
    const std::string replaced = partialOfAKilledRun(folder + "/second.mp4");
    ASSERT_FALSE(untouched.empty());
    ASSERT_FALSE(replaced.empty());
    const ino_t inode = inodeOf(replaced);
    const int64_t birth = birthOf(replaced);
    for (int made = 1;; ++made) {
        userFileInItsPlace(replaced);
        ASSERT_EQ(inodeOf(replaced), inode) << "the user's file did not get the freed inode";
        if (birth == 0 || birthOf(replaced) != birth) {
            break;
        }
        ASSERT_LT(made, 10000) << "every file made got the partial's birth time";
    }
    convertInto(folder);
    EXPECT_EQ(TestSupport::readFile(replaced), "the user's");
    EXPECT_FALSE(exists(untouched));
}

}  // namespace

// Run under the shim with every rename onto the second part's name failing.
TEST(OutputUnderShim, ASeriesWhoseSecondPartCannotTakeItsName) {
    SHIM_SETTING_OR_SKIP("FS_SHIM_RENAME_FAILS", failing);
    ASSERT_FALSE(TestClips::longClip().empty());
    const std::string folder = folderOf(failing);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string one = folder + "/movie_Part1.mkv";
    const std::string two = folder + "/movie_Part2.mkv";
    ASSERT_EQ(two, failing);
    ASSERT_TRUE(MediaProbe::run("printf 'old one' > '" + one + "' && printf 'old two' > '" + two +
                                "'"));
    ConvertJob job;
    job.replaceable = filesInPlace(folder + "/movie.mkv");
    ASSERT_EQ(job.replaceable.size(), 2u);
    job.inputPath = TestClips::longClip();
    job.outputPath = folder + "/movie.mkv";
    job.videoMode = job.audioMode = StreamMode::Copy;
    job.maxBytesPerFile = MediaProbe::fileSize(TestClips::longClip()) / 2;
    Pipeline pipeline(job);
    ASSERT_FALSE(pipeline.run());
    const std::string reason = pipeline.failureReason();
    EXPECT_EQ(pipeline.failureKind(), FailureKind::OutputError) << reason;
    EXPECT_NE(reason.find(two), std::string::npos) << reason;
    // The files the rule gave up are where they were.
    EXPECT_EQ(TestSupport::readFile(one), "old one");
    EXPECT_EQ(TestSupport::readFile(two), "old two");
    // Every finished part is kept under its temporary name, named.
    ASSERT_NE(reason.find("the finished output stays as "), std::string::npos) << reason;
    int kept = 0;
    for (const std::string& name : MediaProbe::listFolder(folder)) {
        if (name[0] != '.') {
            continue;
        }
        ++kept;
        EXPECT_TRUE(isTemporaryName(name)) << name;
        EXPECT_NE(reason.find(folder + "/" + name), std::string::npos) << reason;
        EXPECT_TRUE(MediaProbe::probe(folder + "/" + name).readable) << name;
    }
    EXPECT_GE(kept, 2) << reason;
    EXPECT_EQ(MediaProbe::listFolder(folder).size(), static_cast<std::size_t>(kept) + 2);
}

// A size split under the Overwrite rule whose second part cannot take its
// name (the rename fails): the first part's old file was given up, and is
// still there when the series fails; the finished parts stay too, the
// user's from then on (a later sweep leaves them).
TEST(OutputFileSystems, ASeriesFailingAtItsCommitKeepsTheFilesGivenUpAndItsParts) {
    TestSupport::TempDir root;
    const std::string folder = root.file("out");
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "OutputUnderShim.ASeriesWhoseSecondPartCannotTakeItsName",
        {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_RENAME_FAILS", folder + "/movie_Part2.mkv"}},
        kShimRunLimitMs);
    ASSERT_TRUE(run.passed("OutputUnderShim.ASeriesWhoseSecondPartCannotTakeItsName"))
        << run.output;
    const std::size_t files = MediaProbe::listFolder(folder).size();
    EXPECT_EQ(removeStaleTemporaries(folder), 0);
    EXPECT_EQ(MediaProbe::listFolder(folder).size(), files);
}

// Run under the shim with no marks kept in the folder named.
TEST(OutputUnderShim, KilledRunsPartialsWithoutMarks) {
    SHIM_SETTING_OR_SKIP("FS_SHIM_NO_MARKS", folder);
    ASSERT_FALSE(TestClips::clip().empty());
    const std::string untouched = partialOfAKilledRun(folder + "/first.mp4");
    const std::string replaced = partialOfAKilledRun(folder + "/second.mp4");
    ASSERT_FALSE(untouched.empty());
    ASSERT_FALSE(replaced.empty());
    userFileInItsPlace(replaced);
    LogCapture log;
    convertInto(folder);
    EXPECT_EQ(TestSupport::readFile(replaced), "the user's");
    EXPECT_TRUE(exists(untouched));
    EXPECT_TRUE(log.contains("Left the unfinished output \"" + untouched + "\"")) << log.text();
}

// Where the file system keeps neither birth times nor generation numbers
// (FAT, most FUSE mounts), nothing proves a killed run's partial is still
// the file it made: it is left, and the log says so; a user's file made in
// a partial's place stays.
TEST(OutputFileSystems, WithoutMarksAKilledRunsPartialIsLeftAndLogged) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "OutputUnderShim.KilledRunsPartialsWithoutMarks",
        {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_NO_MARKS", root.path()}}, kShimRunLimitMs);
    EXPECT_TRUE(run.passed("OutputUnderShim.KilledRunsPartialsWithoutMarks")) << run.output;
}

// Run under the shim with no generation numbers told in the folder named.
TEST(OutputUnderShim, AUsersFileInAFreedInodeWithoutGenerationNumbers) {
    SHIM_SETTING_OR_SKIP("FS_SHIM_NO_GENERATION", folder);
    ASSERT_FALSE(TestClips::clip().empty());
    aUsersFileInAFreedInodeStays(folder);
}

// ext2 and ext4 hand a freed inode to the next file made at once: a user's
// file written under a killed run's partial's name is told from the
// partial by the one mark left and stays, while an untouched partial is
// removed. On ext2 with 128-byte inodes (no birth time) the generation
// number tells; on ext4 with no generation number told (the shim), the
// birth time.
TEST(OutputFileSystems, AUsersFileInAKilledRunsFreedInodeStays) {
    ASSERT_FALSE(TestClips::clip().empty());
    struct Case {
        const char* what;
        const char* type;
        const char* options;
        bool withoutGeneration;
    };
    const Case cases[] = {
        {"ext2 with 128-byte inodes: the generation number alone", "ext2", "-q -F -I 128", false},
        {"ext4 without generation numbers: the birth time alone", "ext4", "-q -F", true},
    };
    const std::string test = "OutputUnderShim.AUsersFileInAFreedInodeWithoutGenerationNumbers";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::LoopImage disk(c.type, c.options, 16);
        if (!disk.unavailable().empty()) {
            GTEST_SKIP() << "cannot mount a file system image here: " << disk.unavailable();
        }
        if (!c.withoutGeneration) {
            aUsersFileInAFreedInodeStays(disk.folder());
            continue;
        }
        const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
            test, {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_NO_GENERATION", disk.folder()}},
            kShimRunLimitMs);
        EXPECT_TRUE(run.passed(test)) << run.output;
    }
}

// A killed run's partial on a file system that is not mounted now stays
// noted through every sweep (a conversion's into its folder, the
// program's start), and the first conversion into the folder once the file
// system is mounted again takes it: on the device it was on, or on another
// (a loop image attached again, a USB disk that comes up as another
// device; btrfs, whose device number is handed out anew at each mount). A
// user's file beside it stays.
TEST(OutputFileSystems, AKilledRunsPartialIsSweptOnceItsFileSystemIsMountedAgain) {
    ASSERT_FALSE(TestClips::clip().empty());
    struct Case {
        const char* what;
        const char* type;
        const char* options;
        int megabytes;
        bool anotherDevice;
    };
    const Case cases[] = {
        {"ext4, mounted again on its device", "ext4", "-q -F", 16, false},
        {"ext4, on another device", "ext4", "-q -F", 16, true},
        {"xfs, on another device", "xfs", "-q -f", 300, true},
        {"btrfs, on another device", "btrfs", "-q -f", 128, true},
    };
    const TestSupport::PrivateRunHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::LoopImage disk(c.type, c.options, c.megabytes);
        if (!disk.unavailable().empty()) {
            if (std::string(c.type) == "ext4") {
                GTEST_SKIP() << "cannot mount a file system image here: " << disk.unavailable();
            }
            std::printf("left out: %s: %s\n", c.what, disk.unavailable().c_str());
            continue;
        }
        const std::string folder = disk.folder();
        const std::string partial = partialOfAKilledRun(folder + "/movie.mp4");
        ASSERT_FALSE(partial.empty());
        ASSERT_TRUE(MediaProbe::run("printf \"the user's\" > '" + folder + "/notes.txt'"));
        const dev_t before = disk.device();
        ASSERT_TRUE(disk.unmount());

        EXPECT_EQ(removeStaleTemporaries(folder), 0);
        for (const std::string& noted : TarvoBased::abandonedFolders()) {
            EXPECT_EQ(TarvoBased::removeAbandoned(noted, std::string()), 0) << noted;
        }
        EXPECT_TRUE(notedIn(folder))
            << "the partial's entry was forgotten while its file system was away";

        ASSERT_TRUE(disk.mountAgain(c.anotherDevice)) << disk.unavailable();
        if (c.anotherDevice) {
            ASSERT_NE(disk.device(), before);
        }
        ASSERT_TRUE(exists(partial));
        convertInto(folder);
        EXPECT_FALSE(exists(partial));
        EXPECT_EQ(TestSupport::readFile(folder + "/notes.txt"), "the user's");
        EXPECT_TRUE(MediaProbe::probe(folder + "/next.mkv").readable);
        EXPECT_FALSE(notedIn(folder));
    }
}
