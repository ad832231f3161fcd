// Outputs on file systems this machine may not have at hand, made to answer
// as such by the file system shim (tests/support/preload) in a run of this
// suite's own tests (OutputUnderShim.*, skipped when not under the shim), or
// mounted for real where the test may mount (ext2 with small inodes):
// - a size split under the Overwrite rule whose commit fails at a later
//   part keeps the files the rule gave up, and every finished part;
// - where no birth time or generation number is kept, a killed run's
//   partial is left (the log says so) and a user's file that took a freed
//   inode is never taken for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "ConvertFailure.h"
#include "LogCapture.h"
#include "MediaProbe.h"
#include "OutputFiles.h"
#include "Pipeline.h"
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

// A small ext2 file system with 128-byte inodes (no birth times) mounted on
// a folder of its own for the object's life; mounted() false where this
// process may not mount.
class SmallInodeExt2 {
public:
    SmallInodeExt2() {
        const std::string image = dir_.file("ext2.img");
        folder_ = dir_.mkdir("mounted");
        if (!MediaProbe::run("truncate -s 8M '" + image + "' && mkfs.ext2 -q -F -I 128 '" + image +
                             "' 2>/dev/null")) {
            return;
        }
        mounted_ = MediaProbe::run("mount -o loop '" + image + "' '" + folder_ + "' 2>/dev/null");
    }
    ~SmallInodeExt2() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallInodeExt2(const SmallInodeExt2&) = delete;
    SmallInodeExt2& operator=(const SmallInodeExt2&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& folder() const { return folder_; }

private:
    TestSupport::TempDir dir_;
    std::string folder_;
    bool mounted_ = false;
};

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

// ext2 with 128-byte inodes keeps no birth time and hands a freed inode to
// the next file at once: a user's file written under a killed run's
// partial's name is told from the partial by the inode's generation number
// and stays, while an untouched partial is removed.
TEST(OutputFileSystems, OnExt2WithoutBirthTimesAUsersFileInAFreedInodeStays) {
    ASSERT_FALSE(TestClips::clip().empty());
    SmallInodeExt2 disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a file system image here";
    }
    const std::string untouched = partialOfAKilledRun(disk.folder() + "/first.mp4");
    const std::string replaced = partialOfAKilledRun(disk.folder() + "/second.mp4");
    ASSERT_FALSE(untouched.empty());
    ASSERT_FALSE(replaced.empty());
    const ino_t inode = inodeOf(replaced);
    userFileInItsPlace(replaced);
    ASSERT_EQ(inodeOf(replaced), inode) << "the user's file did not get the freed inode";
    convertInto(disk.folder());
    EXPECT_EQ(TestSupport::readFile(replaced), "the user's");
    EXPECT_FALSE(exists(untouched));
}
