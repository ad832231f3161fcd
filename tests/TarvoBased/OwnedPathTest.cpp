// Removing and renaming only while a name still leads to the file made:
// what else came to the name (another file, a link to the file made, a
// folder) is never removed, moved over or replaced, also where the file
// system has no rename flags and no links (the same cases run again under
// the file system shim), and without a mark nothing is removed but what a
// held descriptor proves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "FileIdentity.h"
#include "OwnedPath.h"
#include "TestSupport.h"

using namespace TarvoBased;

namespace TarvoBased {
void PrintTo(Still still, std::ostream* out) {
    static const char* const names[] = {"Done", "Gone", "Other", "Unproven", "Taken", "Failed"};
    *out << names[static_cast<int>(still)];
}
}  // namespace TarvoBased

namespace {

FileIdentity identityOf(const std::string& path) {
    FileIdentity identity;
    EXPECT_TRUE(identify(path, &identity)) << path;
    return identity;
}

// The identity a record of a file system without marks would hold.
FileIdentity withoutMark(FileIdentity identity) {
    identity.birth = 0;
    identity.hasGeneration = false;
    identity.generation = 0;
    return identity;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Another file takes the name of path: path is removed first, so the new
// file may get its inode.
void replaceWithOther(const std::string& path, const std::string& content) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
}

}  // namespace

// The file made goes; whatever else is at the name stays.
TEST(OwnedPath, RemovesOnlyTheFileMade) {
    struct Case {
        const char* what;
        // Changes what the name leads to after the file was made.
        std::function<void(TestSupport::TempDir&, const std::string& path)> change;
        Still expected;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the file made", [](TestSupport::TempDir&, const std::string&) {}, Still::Done, {}},
        {"nothing", [](TestSupport::TempDir&, const std::string& path) { ::unlink(path.c_str()); },
         Still::Gone, {}},
        {"another file", [](TestSupport::TempDir&, const std::string& path) {
             replaceWithOther(path, "the user's");
         },
         Still::Other, {"made"}},
        {"a link to the file made, moved away",
         [](TestSupport::TempDir& dir, const std::string& path) {
             ASSERT_EQ(::rename(path.c_str(), dir.file("kept").c_str()), 0);
             ASSERT_EQ(::symlink(dir.file("kept").c_str(), path.c_str()), 0);
         },
         Still::Other, {"kept", "made"}},
        {"a folder", [](TestSupport::TempDir&, const std::string& path) {
             ::unlink(path.c_str());
             ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
         },
         Still::Other, {"made"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        const std::string path = dir.write("made", "ours");
        const FileIdentity made = identityOf(path);
        c.change(dir, path);
        EXPECT_EQ(removeIfStill(path, made).what, c.expected);
        EXPECT_EQ(TestSupport::namesIn(dir.path()), c.left);
    }
}

// A folder made goes while empty; one that holds anything stays whole.
TEST(OwnedPath, RemovesAFolderMadeOnlyWhenEmpty) {
    TestSupport::TempDir dir;
    const std::string folder = dir.mkdir("made");
    const FileIdentity made = identityOf(folder);
    dir.write("made/dropped", "another program's");
    const StillOutcome full = removeIfStill(folder, made);
    EXPECT_EQ(full.what, Still::Failed);
    EXPECT_EQ(full.error, ENOTEMPTY);
    EXPECT_EQ(TestSupport::readFile(dir.file("made/dropped")), "another program's");
    ASSERT_EQ(::unlink(dir.file("made/dropped").c_str()), 0);
    EXPECT_EQ(removeIfStill(folder, made).what, Still::Done);
    EXPECT_FALSE(exists(folder));
}

// An identity without a mark proves nothing once the file may be gone: the
// file stays, unless the caller holds it open.
TEST(OwnedPath, WithoutAMarkOnlyAHeldFileIsRemoved) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("made");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FileIdentity made;
    ASSERT_TRUE(identify(fd, &made));
    EXPECT_EQ(removeIfStill(path, withoutMark(made)).what, Still::Unproven);
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(removeIfStill(path, withoutMark(made), fd).what, Still::Done);
    EXPECT_FALSE(exists(path));
    ::close(fd);
}

// A rename never replaces what is at the destination and moves only the
// file made.
TEST(OwnedPath, RenamesOnlyTheFileMadeAndReplacesNothing) {
    struct Case {
        const char* what;
        std::function<void(TestSupport::TempDir&)> prepare;  // after the file is made
        Still expected;
        std::vector<std::string> left;
        const char* atFinal = nullptr;  // what the final name holds after
    };
    const Case cases[] = {
        {"a free name", [](TestSupport::TempDir&) {}, Still::Done, {"final"}, "ours"},
        {"a file of the user's at the name",
         [](TestSupport::TempDir& dir) { dir.write("final", "the user's"); }, Still::Taken,
         {"final", "made"}, "the user's"},
        {"an empty folder at the name", [](TestSupport::TempDir& dir) { dir.mkdir("final"); },
         Still::Taken, {"final", "made"}},
        {"a link at the name",
         [](TestSupport::TempDir& dir) {
             ASSERT_EQ(::symlink("nowhere", dir.file("final").c_str()), 0);
         },
         Still::Taken, {"final", "made"}},
        {"another file in the place of the one made",
         [](TestSupport::TempDir& dir) { replaceWithOther(dir.file("made"), "the user's"); },
         Still::Other, {"made"}},
        {"a link to the file made in its place",
         [](TestSupport::TempDir& dir) {
             ASSERT_EQ(::rename(dir.file("made").c_str(), dir.file("kept").c_str()), 0);
             ASSERT_EQ(::symlink(dir.file("kept").c_str(), dir.file("made").c_str()), 0);
         },
         Still::Other, {"kept", "made"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        const std::string from = dir.write("made", "ours");
        const FileIdentity made = identityOf(from);
        c.prepare(dir);
        const StillOutcome moved = renameIfStill(from, made, dir.file("final"));
        EXPECT_EQ(moved.what, c.expected) << std::strerror(moved.error);
        EXPECT_EQ(TestSupport::namesIn(dir.path()), c.left);
        if (c.atFinal != nullptr) {
            EXPECT_EQ(TestSupport::readFile(dir.file("final")), c.atFinal);
        }
    }
}

// A folder is renamed like a file, and takes no name already there.
TEST(OwnedPath, RenamesAFolderMadeOnlyToAFreeName) {
    TestSupport::TempDir dir;
    const std::string from = dir.mkdir("partial");
    dir.write("partial/VIDEO_TS.IFO", "copied");
    const FileIdentity made = identityOf(from);
    dir.mkdir("taken");
    EXPECT_EQ(renameIfStill(from, made, dir.file("taken")).what, Still::Taken);
    EXPECT_EQ(renameIfStill(from, made, dir.file("copy")).what, Still::Done);
    EXPECT_EQ(TestSupport::readFile(dir.file("copy/VIDEO_TS.IFO")), "copied");
    EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{"copy", "taken"}));
}

// Where the system refuses to rename a folder onto the placeholder folder
// (FAT through FUSE: run again under the shim), the caller's check is asked
// before the folder takes the free name: a check that refuses leaves the
// folder where it was, with what it holds, and nothing at the name. On
// every other route the check is never asked.
TEST(OwnedPath, AFolderIsCheckedBeforeItTakesAFreeNameOnly) {
    const bool fat = std::getenv("FS_SHIM_FAT") != nullptr;
    TestSupport::TempDir dir;
    const std::string from = dir.mkdir("partial");
    dir.write("partial/VIDEO_TS.IFO", "copied");
    const FileIdentity made = identityOf(from);
    int asked = 0;
    const StillOutcome refused = renameFolderIfStill(from, made, dir.file("copy"), [&] {
        ++asked;
        return false;
    });
    if (fat) {
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(refused.what, Still::Failed);
        EXPECT_EQ(refused.error, ECANCELED);
        EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{"partial"}));
        EXPECT_EQ(TestSupport::readFile(dir.file("partial/VIDEO_TS.IFO")), "copied");
        const StillOutcome moved = renameFolderIfStill(from, made, dir.file("copy"), [&] {
            ++asked;
            return true;
        });
        EXPECT_EQ(moved.what, Still::Done);
        EXPECT_EQ(asked, 2);
    } else {
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(refused.what, Still::Done);
    }
    EXPECT_EQ(TestSupport::readFile(dir.file("copy/VIDEO_TS.IFO")), "copied");
    EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{"copy"}));
}

// The file given up is replaced only while the name still leads to it, and
// is moved out of the way, not removed: the caller removes it (or puts it
// back).
TEST(OwnedPath, ReplacesOnlyTheFileGivenUpAndKeepsItUntilTold) {
    TestSupport::TempDir dir;
    const std::string old = dir.write("final", "old");
    const FileIdentity givenUp = identityOf(old);
    const std::string from = dir.write(".final.part", "new");
    const FileIdentity made = identityOf(from);
    std::string givenUpAt;
    const StillOutcome moved = renameIfStill(from, made, old, &givenUp, &givenUpAt);
    ASSERT_EQ(moved.what, Still::Done) << std::strerror(moved.error);
    EXPECT_EQ(TestSupport::readFile(old), "new");
    ASSERT_FALSE(givenUpAt.empty());
    EXPECT_EQ(TestSupport::readFile(givenUpAt), "old");
    // Put back: the output goes to its temporary name again and the old
    // file to its name.
    if (givenUpAt == from) {
        ASSERT_EQ(swapBack(old, made, from, givenUp).what, Still::Done);
    } else {
        ASSERT_EQ(renameIfStill(old, made, from).what, Still::Done);
        ASSERT_EQ(putBackGivenUp(givenUpAt, givenUp, old).what, Still::Done);
    }
    EXPECT_EQ(TestSupport::readFile(old), "old");
    EXPECT_EQ(TestSupport::readFile(from), "new");
    EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{".final.part", "final"}));
    // And once more, then the file given up is removed.
    ASSERT_EQ(renameIfStill(from, made, old, &givenUp, &givenUpAt).what, Still::Done);
    EXPECT_EQ(removeGivenUp(givenUpAt, givenUp).what, Still::Done);
    EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{"final"}));
    EXPECT_EQ(TestSupport::readFile(old), "new");
}

// A file that took the given-up file's name, or one whose identity cannot be
// proven, is not replaced.
TEST(OwnedPath, ReplacesNoFileButTheOneGivenUpProven) {
    for (const bool unmarked : {false, true}) {
        SCOPED_TRACE(unmarked ? "no mark" : "another file at the name");
        TestSupport::TempDir dir;
        const std::string old = dir.write("final", "old");
        FileIdentity givenUp = identityOf(old);
        if (unmarked) {
            givenUp = withoutMark(givenUp);
        } else {
            replaceWithOther(old, "the user's new");
        }
        const std::string from = dir.write(".final.part", "new");
        std::string givenUpAt;
        const StillOutcome moved =
            renameIfStill(from, identityOf(from), old, &givenUp, &givenUpAt);
        EXPECT_EQ(moved.what, unmarked ? Still::Unproven : Still::Taken);
        EXPECT_TRUE(givenUpAt.empty());
        EXPECT_EQ(TestSupport::readFile(old), unmarked ? "old" : "the user's new");
        EXPECT_EQ(TestSupport::namesIn(dir.path()), (std::vector<std::string>{".final.part", "final"}));
    }
}

// Run again under the shim: this process's folders then answer as a FUSE
// mount without rename flags or links. Tells the parent the shim is in
// effect.
TEST(OwnedPathUnderShim, RefusesFlagsAndLinksWhereAsked) {
    const char* folder = std::getenv("FS_SHIM_NO_LINKS");
    if (folder == nullptr) {
        GTEST_SKIP() << "run under the file system shim only";
    }
    TestSupport::TempDir dir;
    const std::string from = dir.write("a", "a");
    EXPECT_NE(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, dir.file("b").c_str(),
                          RENAME_NOREPLACE),
              0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NE(::link(from.c_str(), dir.file("c").c_str()), 0);
    EXPECT_EQ(errno, ENOSYS);
}

// Run again where rename flags are refused but links work (NFS): a file
// takes its name as a link.
TEST(OwnedPathWithoutRenameFlags, EveryCaseHoldsWhereRenameTakesNoFlagsButLinksWork) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run =
        TestSupport::runOwnTests("OwnedPath.*",
                                 {{"LD_PRELOAD", FS_SHIM_PRELOAD},
                                  {"FS_SHIM_NO_FLAGS", root.path()},
                                  {"TMPDIR", root.path()}},
                                 120000);
    for (const char* test : {"OwnedPath.RenamesOnlyTheFileMadeAndReplacesNothing",
                             "OwnedPath.RenamesAFolderMadeOnlyToAFreeName",
                             "OwnedPath.AFolderIsCheckedBeforeItTakesAFreeNameOnly",
                             "OwnedPath.ReplacesOnlyTheFileGivenUpAndKeepsItUntilTold"}) {
        EXPECT_TRUE(run.passed(test)) << test << "\n" << run.output;
    }
}

TEST(OwnedPathWithoutLinks, EveryCaseHoldsWhereRenameTakesNoFlagsAndNothingLinks) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run =
        TestSupport::runOwnTests("OwnedPath.*:OwnedPathUnderShim.*",
                                 {{"LD_PRELOAD", FS_SHIM_PRELOAD},
                                  {"FS_SHIM_NO_LINKS", root.path()},
                                  {"TMPDIR", root.path()}},
                                 120000);
    EXPECT_TRUE(run.passed("OwnedPathUnderShim.RefusesFlagsAndLinksWhereAsked")) << run.output;
    EXPECT_TRUE(run.passed("OwnedPath.ReplacesOnlyTheFileGivenUpAndKeepsItUntilTold"))
        << run.output;
    EXPECT_TRUE(run.passed("OwnedPath.AFolderIsCheckedBeforeItTakesAFreeNameOnly")) << run.output;
}

// Run again where a folder is renamed to a free name but never onto a
// folder (FAT through FUSE): the check is asked there.
TEST(OwnedPathOnFatThroughFuse, AFolderIsCheckedBeforeItTakesAFreeName) {
    TestSupport::TempDir root;
    const TestSupport::OwnTestsRun run = TestSupport::runOwnTests(
        "OwnedPath.AFolderIsCheckedBeforeItTakesAFreeNameOnly",
        {{"LD_PRELOAD", FS_SHIM_PRELOAD}, {"FS_SHIM_FAT", root.path()}, {"TMPDIR", root.path()}},
        120000);
    EXPECT_TRUE(run.passed("OwnedPath.AFolderIsCheckedBeforeItTakesAFreeNameOnly")) << run.output;
}
