/*
 * Runs the folder checks against real temporary folders and asserts both the answer and what is
 * left on disk afterwards. Each test builds its own tree, calls the helpers with paths turned into
 * QString, then looks at the result with lstat or a full listing, so a forgotten probe file or a
 * folder made without being asked shows up. The permission tests set the folder's mode first and
 * then run the calls through TestSupport::runUnprivileged, because mode bits do not hold back
 * root.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "TestSupport.h"
#include "foldertests.h"

namespace {

// fromStdString reads the bytes as UTF-8.
QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

// Every entry of a folder, hidden ones included.
QStringList entriesOf(const std::string& folder) {
    return QDir(qpath(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// lstat does not follow links, so a symbolic link to a folder answers false here.
bool isFolder(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// With lstat a dangling link still counts as present, where stat would report it as missing.
bool existsAtAll(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

TEST(FolderTests, ExistenceAndKind) {
    TestSupport::TempDir dir;
    const std::string file = dir.write("a.txt", "x");
    const std::string folder = dir.mkdir("sub");

    EXPECT_TRUE(pathExists(qpath(file)));
    EXPECT_TRUE(pathExists(qpath(folder)));
    EXPECT_FALSE(pathExists(qpath(dir.file("none"))));

    bool isFile = false;
    EXPECT_TRUE(queryPathKind(qpath(file), &isFile));
    EXPECT_TRUE(isFile);
    EXPECT_TRUE(queryPathKind(qpath(folder), &isFile));
    EXPECT_FALSE(isFile);
    // Set to true because the previous call left false: if the failing call wrote false, the check
    // below would catch it.
    isFile = true;
    EXPECT_FALSE(queryPathKind(qpath(dir.file("none")), &isFile));
    EXPECT_TRUE(isFile);  // untouched
    // The kind is optional: a null pointer still gets the answer whether the path exists.
    EXPECT_TRUE(queryPathKind(qpath(file), nullptr));
}

TEST(FolderTests, EnsureDirectoryAndFileCreateOnlyWhenAsked) {
    TestSupport::TempDir dir;
    const std::string deep = dir.file("a/b/c");
    EXPECT_FALSE(ensureDirectory(qpath(deep), false));
    // Looks at the topmost missing level, so even a partly built chain a/b/c would fail the test.
    EXPECT_FALSE(existsAtAll(dir.file("a")));
    EXPECT_TRUE(ensureDirectory(qpath(deep), true));
    EXPECT_TRUE(isFolder(deep));

    const std::string file = dir.file("new.txt");
    EXPECT_FALSE(ensureFile(qpath(file), false));
    EXPECT_TRUE(ensureFile(qpath(file), true));
    EXPECT_EQ(QFileInfo(qpath(file)).size(), 0);

    // Each answers false for an entry of the other kind and leaves it alone.
    const std::string content = dir.write("keep.txt", "data");
    EXPECT_FALSE(ensureDirectory(qpath(content), true));
    EXPECT_EQ(TestSupport::readFile(content), "data");
    EXPECT_FALSE(ensureFile(qpath(deep), true));
    EXPECT_TRUE(isFolder(deep));
}

TEST(FolderTests, WritableMissingFolderIsCreatedAndProbedWithoutTrace) {
    TestSupport::TempDir dir;
    const std::string folder = dir.file("out/videos");
    EXPECT_TRUE(isDirWritable(qpath(folder), true));
    EXPECT_TRUE(isFolder(folder));
    // The listing includes hidden entries, so a probe file with a leading dot would be seen too.
    EXPECT_TRUE(entriesOf(folder).isEmpty());

    EXPECT_FALSE(isDirWritable(qpath(dir.file("other")), false));
    EXPECT_FALSE(existsAtAll(dir.file("other")));
}

TEST(FolderTests, WritableFileAnswersTrueWithoutProbe) {
    TestSupport::TempDir dir;
    const std::string file = dir.write("f.txt", "data");
    EXPECT_TRUE(isDirWritable(qpath(file), true));
    EXPECT_TRUE(isDirReadable(qpath(file), true));
    // The file's parent must hold nothing but the file, which shows that no probe was placed
    // beside it either.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("f.txt")});
    EXPECT_EQ(TestSupport::readFile(file), "data");
}

// Where no folder can be made, the tests answer false and never leave a
// file in its place (it would block the folder later).
TEST(FolderTests, NoFileIsCreatedWhereAFolderWasWanted) {
    TestSupport::TempDir dir;
    const std::string link = dir.file("dangling");
    // The target is relative to the link's own folder. Opening the link for creation would make
    // target-missing there, which the last check of this group rules out.
    ASSERT_EQ(::symlink("target-missing", link.c_str()), 0);
    EXPECT_FALSE(isDirWritable(qpath(link), true));
    EXPECT_FALSE(isDirReadable(qpath(link), true));
    EXPECT_FALSE(isDirReadWritable(qpath(link), true));
    EXPECT_FALSE(existsAtAll(dir.file("target-missing")));

    const std::string parent = dir.mkdir("locked");
    ::chmod(parent.c_str(), 0555);
    // Mode 0555 lets the user enter and list the folder but not create in it, so neither out nor
    // out2 can be made. Both calls must answer false for the lambda to pass.
    const auto outcome = TestSupport::runUnprivileged([&] {
        return !isDirWritable(qpath(parent + "/out"), true) &&
               !isDirReadable(qpath(parent + "/out2"), true);
    });
    // Without a second user the permission case cannot be set up, so the test is skipped instead
    // of failing.
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
    EXPECT_TRUE(entriesOf(parent).isEmpty());
}

TEST(FolderTests, ReadOnlyFolderIsNotWritableAndKeepsNoProbe) {
    TestSupport::TempDir dir;
    const std::string folder = dir.mkdir("ro");
    dir.write("ro/existing.txt", "x");
    ::chmod(folder.c_str(), 0555);
    // Reading works and writing does not under 0555, so the combined check has to answer false:
    // one half is not enough.
    const auto outcome = TestSupport::runUnprivileged([&] {
        return !isDirWritable(qpath(folder), true) && isDirReadable(qpath(folder), true) &&
               !isDirReadWritable(qpath(folder), true);
    });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("existing.txt")});
}

TEST(FolderTests, UnreadableFolderIsNotReadable) {
    TestSupport::TempDir dir;
    const std::string folder = dir.mkdir("wo");
    ::chmod(folder.c_str(), 0333);
    // Mode 0333 grants writing and entering without listing. The folder exists already, so nothing
    // needs to be created and the second argument is false.
    const auto outcome = TestSupport::runUnprivileged([&] {
        return !isDirReadable(qpath(folder), false) && !isDirReadWritable(qpath(folder), false);
    });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
}

TEST(FolderTests, ReadWritableFolder) {
    TestSupport::TempDir dir;
    EXPECT_TRUE(isDirReadWritable(qpath(dir.path()), false));
    EXPECT_TRUE(isDirReadWritable(qpath(dir.file("made")), true));
    EXPECT_TRUE(isFolder(dir.file("made")));
}

TEST(FolderTests, HasSubDirectoryIgnoresHiddenFoldersAndFiles) {
    TestSupport::TempDir dir;
    // Despite its name the folder also gets a plain file, so neither a hidden folder nor a file
    // may count.
    const std::string hiddenOnly = dir.mkdir("h");
    dir.mkdir("h/.hidden");
    dir.write("h/file.txt", "x");
    EXPECT_FALSE(hasSubDirectory(qpath(hiddenOnly)));

    dir.mkdir("h/visible");
    EXPECT_TRUE(hasSubDirectory(qpath(hiddenOnly)));

    const std::string linked = dir.mkdir("l");
    // The target is resolved from inside l, so ../h leads to the folder filled above. A link to a
    // folder counts as a subfolder.
    ASSERT_EQ(::symlink("../h", (linked + "/to-h").c_str()), 0);
    EXPECT_TRUE(hasSubDirectory(qpath(linked)));

    EXPECT_FALSE(hasSubDirectory(qpath(dir.file("missing"))));
    // A path that names a file answers false, just as a missing one does.
    EXPECT_FALSE(hasSubDirectory(qpath(dir.file("h/file.txt"))));
}
