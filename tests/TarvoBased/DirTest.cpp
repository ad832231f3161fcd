/*
 * Runs the folder search, size, removal, creation and PATH helpers against real folders below a
 * temporary one. A search starts with find_first, whose record already holds the first entry,
 * moves on with find_next until that returns false, and is closed by find_close or a
 * FindRecordKeeper. Failures arrive in two ways: find_first and create_directory_tree throw a
 * CBaseException, while get_directory_size records the failure in the shared error object and
 * still returns its sum. The fixture releases that object around each test, so a code found
 * afterwards comes from the test itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BaseException.h"
#include "TestSupport.h"
#include "sysutils_dir.h"
#include "sysutils_path.h"

using namespace TarvoBased;

namespace {

struct DirTest : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }

    static int errorCode() { return GetTarvoException()->GetCode(); }
    static std::string errorMessage() { return GetTarvoException()->GetMessage(); }

    // Every name a search of folder with pattern reports (empty when
    // find_first throws).
    static std::set<std::string> names(const std::string& folder, const char* pattern) {
        std::set<std::string> found;
        // Declared outside the try block because the loop below still needs the record.
        FindRecordKeeper search;
        try {
            search.Reset(find_first(folder.c_str(), pattern));
        } catch (const CBaseException&) {
            return found;
        }
        // The record already holds an entry when find_first returns, so the name is read before
        // the first find_next; a plain while loop would lose it.
        do {
            found.insert(search.Get()->data.name);
        } while (find_next(search.Get()));
        return found;
    }

    static void expectNotFound(const std::string& folder, const char* pattern,
                               const std::string& message) {
        try {
            // find_close is reached only when the search wrongly succeeds; it then closes the
            // record before the test fails.
            find_close(find_first(folder.c_str(), pattern));
            FAIL() << "found something in " << folder;
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetCode(), ERR_NOT_FOUND);
            EXPECT_EQ(std::string(e.GetMessage()), message);
        }
    }

    // A new fixture object is built for each test, so each one works in a folder of its own.
    TestSupport::TempDir tmp;
};

// Puts "PATH" back as it was when the test ends.
class PathRestore {
public:
    PathRestore() {
        // The value is copied because a later setenv may invalidate the pointer from getenv. A
        // missing variable leaves saved_ without a value, which keeps "unset" apart from "set but
        // empty".
        if (const char* value = std::getenv("PATH")) {
            saved_ = value;
        }
    }
    ~PathRestore() {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(DirTest, FindFirstRefusesNullArguments) {
    for (const auto& args : {std::make_pair<const char*, const char*>(nullptr, "*"),
                             std::make_pair<const char*, const char*>("/tmp", nullptr)}) {
        try {
            find_close(find_first(args.first, args.second));
            FAIL() << "null argument accepted";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetCode(), ERR_BAD_POINTER);
            EXPECT_STREQ(e.GetMessage(), "File path or pattern can't not be null");
        }
    }
}

TEST_F(DirTest, FindFirstReportsEmptyMissingAndUnmatchedFolders) {
    const std::string empty = tmp.mkdir("empty");
    // A real folder always has "." and "..", so this failure also shows that neither is reported
    // as an entry.
    expectNotFound(empty, "*", "No file can be found, path = " + empty + "/*");
    // A final separator on the folder is not doubled in the message.
    expectNotFound(empty + "/", "*", "No file can be found, path = " + empty + "/*");
    const std::string missing = tmp.file("missing");
    // A missing folder gives the same code and the same wording as an empty one, so callers can't
    // tell the two apart from the exception.
    expectNotFound(missing, "*", "No file can be found, path = " + missing + "/*");
    tmp.write("full/a.txt", "a");
    expectNotFound(tmp.file("full"), "*.mkv",
                   "No file can be found, path = " + tmp.file("full") + "/*.mkv");
}

TEST_F(DirTest, SearchOfOneFile) {
    const std::string folder = tmp.mkdir("one");
    tmp.write("one/movie.mp4", "x");
    FindRecordKeeper search(find_first(folder.c_str(), "*"));
    ASSERT_NE(search.Get(), nullptr);
    // The folder is stored with a final separator, even though it was passed without one, so an
    // entry's name can be appended directly.
    EXPECT_EQ(search.Get()->folder, folder + "/");
    EXPECT_EQ(find_get_path(search.Get()), folder + "/movie.mp4");
    EXPECT_FALSE(find_entry_is_directory(search.Get()));
    EXPECT_EQ(search.Get()->data.status.st_size, 1);
    EXPECT_FALSE(find_next(search.Get()));
    EXPECT_EQ(errorCode(), 0) << "the end of a search records nothing";

    // Null is accepted by both calls and reads as an ended search and an empty path.
    EXPECT_FALSE(find_next(nullptr));
    EXPECT_EQ(find_get_path(nullptr), "");
}

TEST_F(DirTest, SearchListsEveryEntryButDotsAndMatchesPatterns) {
    const std::string folder = tmp.mkdir("many");
    tmp.write("many/a.MKV", "");
    tmp.write("many/b.mkv", "");
    tmp.write("many/c.txt", "");
    tmp.write("many/.hidden", "");
    tmp.mkdir("many/sub");
    // Unlike in a shell, "*" also matches names that begin with a dot.
    EXPECT_EQ(names(folder, "*"),
              (std::set<std::string>{"a.MKV", "b.mkv", "c.txt", ".hidden", "sub"}));
    // Patterns ignore case: "*.mkv" also takes a.MKV.
    EXPECT_EQ(names(folder, "*.mkv"), (std::set<std::string>{"a.MKV", "b.mkv"}));
    EXPECT_EQ(names(folder, "?.txt"), (std::set<std::string>{"c.txt"}));
}

TEST_F(DirTest, EntriesAreDescribedAsTheyAre) {
    const std::string folder = tmp.mkdir("kinds");
    const std::string sub = tmp.mkdir("kinds/sub");
    ASSERT_EQ(::symlink(sub.c_str(), tmp.file("kinds/link").c_str()), 0);
    std::set<std::string> directories;
    FindRecordKeeper search(find_first(folder.c_str(), "*"));
    do {
        if (find_entry_is_directory(search.Get())) {
            directories.insert(search.Get()->data.name);
        }
    } while (find_next(search.Get()));
    // The link points to a real folder and still doesn't count as one, because the entry itself is
    // judged and not its target. A walk that goes by this answer stays out of linked folders.
    EXPECT_EQ(directories, (std::set<std::string>{"sub"}));
}

TEST_F(DirTest, KeeperClosesOnlyWhatItGivesUp) {
    tmp.write("k/a", "");
    tmp.write("k/b", "");
    FindRecordKeeper keeper;
    EXPECT_EQ(keeper.Get(), nullptr);
    FindRecord* record = find_first(tmp.file("k").c_str(), "*");
    keeper.Reset(record);
    // Resetting to the record already held must not close it, or the find_next below would work on
    // a closed search.
    keeper.Reset(record);
    ASSERT_EQ(keeper.Get(), record);
    EXPECT_TRUE(find_next(record)) << "giving the same record again keeps it open";
    keeper.Release();
    EXPECT_EQ(keeper.Get(), nullptr);
}

TEST_F(DirTest, DirectorySizeSumsFilesBelow) {
    const std::string folder = tmp.mkdir("size");
    tmp.write("size/ten.bin", std::string(10, 'x'));
    tmp.write("size/deep/er/twenty.bin", std::string(20, 'y'));
    // 10 + 20 = 30: files at any depth count, while the folders' own sizes add nothing.
    EXPECT_EQ(get_directory_size(folder), 30u);
    EXPECT_EQ(errorCode(), 0);

    tmp.mkdir("size/empty");
    EXPECT_EQ(get_directory_size(folder + "/"), 30u);
    // The total is still right although a failure is recorded, so a code other than 0 after this
    // call does not by itself make the sum wrong.
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND) << "the empty subfolder leaves its failure";
    EXPECT_EQ(errorMessage(), "No file can be found");
}

TEST_F(DirTest, DirectorySizeFailures) {
    EXPECT_EQ(get_directory_size(""), 0u);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
    EXPECT_EQ(errorMessage(), "empty path");

    EXPECT_EQ(get_directory_size(tmp.file("missing")), 0u);
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND);
    EXPECT_EQ(errorMessage(), "No file can be found");

    // A dangling link adds nothing and leaves its failure.
    const std::string folder = tmp.mkdir("dangling");
    tmp.write("dangling/five.bin", "12345");
    ASSERT_EQ(::symlink(tmp.file("nowhere").c_str(), tmp.file("dangling/link").c_str()), 0);
    // Drops the ERR_NOT_FOUND left by the missing folder, so that the code checked below can only
    // come from the link.
    ReleaseTarvoException();
    EXPECT_EQ(get_directory_size(folder), 5u);
    EXPECT_EQ(errorCode(), ERR_UNEXPECTED);
}

TEST_F(DirTest, RemoveDirectoryTreeRemovesTreesFilesAndNothing) {
    const std::string tree = tmp.mkdir("tree");
    tmp.write("tree/a.txt", "a");
    tmp.write("tree/sub/b.txt", "b");
    tmp.mkdir("tree/sub/empty");
    remove_directory_tree(tree.c_str());
    EXPECT_FALSE(file_exists(tree.c_str()));

    const std::string plain = tmp.write("plain.txt", "p");
    // A path that names a plain file is deleted as well.
    remove_directory_tree(plain.c_str());
    EXPECT_FALSE(file_exists(plain.c_str()));

    const std::string empty = tmp.mkdir("empty");
    remove_directory_tree((empty + "/").c_str());
    EXPECT_FALSE(file_exists(empty.c_str()));

    // A missing, empty or null path is silently ignored; the test passes as long as none of these
    // calls throws or crashes.
    remove_directory_tree(tmp.file("missing").c_str());
    remove_directory_tree("");
    remove_directory_tree(nullptr);
}

TEST_F(DirTest, RemoveDirectoryTreeNeverFollowsLinksOutOfTheTree) {
    const std::string outside = tmp.mkdir("outside");
    const std::string precious = tmp.write("outside/precious.txt", "keep me");
    tmp.write("outside/inner/deep.txt", "keep me too");

    const std::string tree = tmp.mkdir("tree");
    tmp.write("tree/own.txt", "o");
    // Three kinds of link lie in the tree: to a folder, to a file and to nothing. Each must be
    // unlinked itself. If one were left behind, the tree would not be empty and could not be
    // removed.
    ASSERT_EQ(::symlink(outside.c_str(), tmp.file("tree/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink(precious.c_str(), tmp.file("tree/to-file").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.file("nowhere").c_str(), tmp.file("tree/dangling").c_str()), 0);
    remove_directory_tree(tree.c_str());
    EXPECT_FALSE(file_exists(tree.c_str()));

    // The path itself a link, with and without a final separator.
    const std::string link = tmp.file("link");
    // The spelling matters: with a final separator the system resolves the link and works on its
    // target, so the separator must be dealt with before the path is examined.
    for (const std::string& spelling : {link, link + "/"}) {
        // Made again in each pass, because the removal in the previous pass deleted it.
        ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
        remove_directory_tree(spelling.c_str());
        // The target still exists, so a false answer here means that the link itself is gone.
        EXPECT_FALSE(file_exists(link.c_str())) << spelling;
    }

    EXPECT_EQ(TestSupport::readFile(precious), "keep me");
    EXPECT_EQ(TestSupport::readFile(tmp.file("outside/inner/deep.txt")), "keep me too");
}

TEST_F(DirTest, RemoveDirectoryTreeKeepsWhatCannotBeDeleted) {
    const std::string tree = tmp.mkdir("tree");
    const std::string locked = tmp.mkdir("tree/locked");
    const std::string kept = tmp.write("tree/locked/kept.txt", "k");
    const std::string loose = tmp.write("tree/loose.txt", "l");
    const std::string sub = tmp.mkdir("tree/sub");
    const std::string inner = tmp.write("tree/sub/inner.txt", "i");
    for (const std::string& path : {tree, locked, kept, loose, sub, inner}) {
        TestSupport::giveToUnprivileged(path);
    }
    // Deleting an entry needs write permission on the folder that holds it, so kept.txt can't be
    // removed from a folder with mode 0555. The mode is set last because the file had to be
    // written first.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    // Root is not bound by permission bits and would delete everything, so the removal has to run
    // as another user.
    const auto outcome = TestSupport::runUnprivileged([&] {
        remove_directory_tree(tree.c_str());
        // One failure must not end the walk: kept.txt stays, and with it locked and tree, which
        // are not empty, while loose.txt and sub are still removed.
        return file_exists(kept.c_str()) && directory_exists(locked.c_str()) &&
               directory_exists(tree.c_str()) && !file_exists(loose.c_str()) &&
               !file_exists(sub.c_str());
    });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to run as";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
    EXPECT_EQ(TestSupport::readFile(kept), "k");
    EXPECT_FALSE(file_exists(loose.c_str()));
}

TEST_F(DirTest, CreateDirectoryTreeCreatesEveryMissingFolder) {
    const std::string base = tmp.mkdir("out");
    const std::string path = base + "/a/b";
    create_directory_tree(path.c_str());
    EXPECT_TRUE(directory_exists((base + "/a").c_str()));
    EXPECT_TRUE(directory_exists(path.c_str()));
    create_directory_tree((path + "/").c_str());  // all there already
    // Repeated separators count as one, so only the folder c is new here, directly below out.
    create_directory_tree((tmp.path() + "//out///c").c_str());
    EXPECT_TRUE(directory_exists((base + "/c").c_str()));
}

TEST_F(DirTest, CreateDirectoryTreeFailures) {
    try {
        create_directory_tree(nullptr);
        FAIL() << "null accepted";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_BAD_POINTER);
        EXPECT_STREQ(e.GetMessage(), "Bad pointer");
    }

    // plain.txt is a file, so the first level below it can't be made. The message names the whole
    // path asked for and not the level that failed.
    const std::string below = tmp.write("plain.txt", "x") + "/a/b";
    try {
        create_directory_tree(below.c_str());
        FAIL() << "created a folder below a file";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_EQ(std::string(e.GetMessage()), "Can't create directory, DirName = " + below);
    }
    EXPECT_EQ(TestSupport::readFile(tmp.file("plain.txt")), "x");
}

TEST_F(DirTest, AddToPathVariableAddsOnlyNewEntries) {
    PathRestore restore;
    struct Case {
        const char* before;
        const char* folder;
        const char* after;
    };
    // Entries are compared whole and exactly. Another case, a longer name such as /opt/Tarvo2 or a
    // final separator all make a different entry, so the folder is appended; only an identical
    // entry leaves the variable unchanged.
    const Case cases[] = {
        {"/usr/bin:/opt/Tarvo", "/opt/Tarvo", "/usr/bin:/opt/Tarvo"},
        {"/usr/bin:/opt/Tarvo", "/opt/tarvo", "/usr/bin:/opt/Tarvo:/opt/tarvo"},
        {"/opt/Tarvo2", "/opt/Tarvo", "/opt/Tarvo2:/opt/Tarvo"},
        {"/opt/Tarvo/", "/opt/Tarvo", "/opt/Tarvo/:/opt/Tarvo"},
    };
    for (const Case& c : cases) {
        ::setenv("PATH", c.before, 1);
        add_to_path_variable(c.folder);
        EXPECT_STREQ(std::getenv("PATH"), c.after) << c.before << " + " << c.folder;
    }
    ::unsetenv("PATH");
    // With no variable to extend, the folder becomes the whole value, without a leading colon.
    add_to_path_variable("/opt/Tarvo");
    EXPECT_STREQ(std::getenv("PATH"), "/opt/Tarvo");
}
