/*
 * Copies and moves single files and whole folders in a temporary directory, then compares contents
 * and folder listings with what is expected. Single-file calls must never replace an existing
 * destination, while a folder copy with mode 1 replaces files of the same name. The failure cases
 * also look at what is left behind: the source must be intact, and in the cases checked no partial
 * destination may appear. The last tests cover folders that contain their own target or a link
 * back to a parent, where a plain recursive copy would not end.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include "TestSupport.h"
#include "filecopy.h"

using Tarvo::Utililty_Qt::copyFile;
using Tarvo::Utililty_Qt::moveFile;

namespace {

QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

// lstat does not follow a link in the last part of the path, so a dangling link counts as existing
// too.
bool existsAtAll(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Relative paths of every entry beneath root, sorted, folders marked "/".
QStringList treeOf(const std::string& root) {
    QStringList out;
    QDir base(qpath(root));
    // Hidden and system entries are listed as well, so that something copied by mistake shows up
    // in the comparison.
    const QFileInfoList entries =
        base.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // isDir() follows links, so without the second test a link to a parent folder would make
        // this function recurse without end. Links are listed by name only.
        if (entry.isDir() && !entry.isSymLink()) {
            out << name + QLatin1Char('/');
            for (const QString& child : treeOf(entry.filePath().toStdString())) {
                out << name + QLatin1Char('/') + child;
            }
        } else {
            out << name;
        }
    }
    return out;
}

}  // namespace

TEST(FileCopy, CopyFileNeverReplacesTheDestination) {
    TestSupport::TempDir dir;
    // The name has bytes outside ASCII, which must reach the file system unchanged.
    const std::string source = dir.write("\xe4\xb8\xad.mp4", "source");
    const std::string target = dir.file("copy.mp4");
    EXPECT_TRUE(copyFile(source.c_str(), target.c_str()));
    EXPECT_EQ(TestSupport::readFile(target), "source");
    EXPECT_EQ(TestSupport::readFile(source), "source");

    const std::string existing = dir.write("existing.mp4", "keep");
    EXPECT_FALSE(copyFile(source.c_str(), existing.c_str()));
    EXPECT_EQ(TestSupport::readFile(existing), "keep");
    EXPECT_FALSE(copyFile(dir.file("missing").c_str(), dir.file("x").c_str()));
    // A failed copy must not leave an empty destination behind.
    EXPECT_FALSE(existsAtAll(dir.file("x")));
    EXPECT_FALSE(copyFile(nullptr, target.c_str()));
}

TEST(FileCopy, MoveFileRemovesTheSourceOnlyAfterACompleteCopy) {
    TestSupport::TempDir dir;
    const std::string source = dir.write("trackcrashed.log", "log lines");
    const std::string target = dir.file("home/trackcrashed.log");
    dir.mkdir("home");
    EXPECT_TRUE(moveFile(source.c_str(), target.c_str()));
    EXPECT_FALSE(existsAtAll(source));
    EXPECT_EQ(TestSupport::readFile(target), "log lines");

    // An existing destination is never replaced and the source stays.
    const std::string again = dir.write("trackcrashed.log", "new lines");
    // The source is removed only after a successful copy, so the refusal leaves both files as they
    // were.
    EXPECT_FALSE(moveFile(again.c_str(), target.c_str()));
    EXPECT_EQ(TestSupport::readFile(again), "new lines");
    EXPECT_EQ(TestSupport::readFile(target), "log lines");

    // The destination's folder does not exist and is not made by the move; the source survives
    // this failure too.
    EXPECT_FALSE(moveFile(again.c_str(), dir.file("no/folder/x.log").c_str()));
    EXPECT_EQ(TestSupport::readFile(again), "new lines");
}

// Copies over a folder that already has content: files of the same name are replaced and others,
// such as other.txt, stay.
TEST(FileCopy, DirectoryCopyWithModeOneReplacesFilesAndCopiesSubfolders) {
    TestSupport::TempDir dir;
    dir.write("src/a.txt", "new a");
    dir.write("src/sub/b.txt", "new b");
    dir.write("src/sub/deeper/c.txt", "c");
    dir.write("src/.hidden", "h");
    dir.write("dst/a.txt", "old a");
    dir.write("dst/sub/b.txt", "old b");
    dir.write("dst/other.txt", "other");

    EXPECT_TRUE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("dst")), 1));
    // .hidden is absent although treeOf would list it, so hidden files are left out of the copy.
    EXPECT_EQ(treeOf(dir.file("dst")), (QStringList{"a.txt", "other.txt", "sub/", "sub/b.txt",
                                                    "sub/deeper/", "sub/deeper/c.txt"}));
    EXPECT_EQ(TestSupport::readFile(dir.file("dst/a.txt")), "new a");
    EXPECT_EQ(TestSupport::readFile(dir.file("dst/sub/b.txt")), "new b");

    // The target and its parent folder are both missing here and are made by the copy.
    EXPECT_TRUE(copyDirRecursive(QDir(qpath(dir.file("src"))), QDir(qpath(dir.file("made/x"))), 1));
    EXPECT_EQ(treeOf(dir.file("made/x")),
              (QStringList{"a.txt", "sub/", "sub/b.txt", "sub/deeper/", "sub/deeper/c.txt"}));
}

// With mode 0 only files directly in the source folder are skipped: a.txt is missing from the
// result, but sub/b.txt is copied.
TEST(FileCopy, DirectoryCopyWithOtherModeSkipsTopLevelFiles) {
    TestSupport::TempDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/sub/b.txt", "b");
    EXPECT_TRUE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("dst")), 0));
    EXPECT_EQ(treeOf(dir.file("dst")), (QStringList{"sub/", "sub/b.txt"}));
}

TEST(FileCopy, DirectoryCopyFailures) {
    TestSupport::TempDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/sub/b.txt", "b");
    // The source is missing, and the call must fail without making the destination folder.
    EXPECT_FALSE(copyDirectory(qpath(dir.file("missing")), qpath(dir.file("dst")), 1));
    EXPECT_FALSE(existsAtAll(dir.file("dst")));

    // Target below a file: cannot be made.
    const std::string blocker = dir.write("file", "x");
    EXPECT_FALSE(copyDirectory(qpath(dir.file("src")), qpath(blocker + "/dst"), 1));

    // A folder named like a file to copy cannot be replaced by it.
    dir.mkdir("dst2/a.txt");
    EXPECT_FALSE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("dst2")), 1));
}

// Copying a folder into itself or below itself would never end.
TEST(FileCopy, DirectoryCopyIntoItselfIsRefused) {
    TestSupport::TempDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/sub/b.txt", "b");
    // Listing taken before the calls, to show that a refused copy changes nothing.
    const QStringList before = treeOf(dir.file("src"));
    EXPECT_FALSE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("src")), 1));
    // This target does not exist yet, so it has to be recognised as lying below the source by its
    // path, and before any folder is made.
    EXPECT_FALSE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("src/sub/inner")), 1));
    EXPECT_EQ(treeOf(dir.file("src")), before);
}

TEST(FileCopy, LinkBackToACopiedFolderIsNotCopiedEndlessly) {
    TestSupport::TempDir dir;
    dir.write("src/sub/b.txt", "b");
    // A link's relative target counts from the folder holding the link, so src/sub/loop leads back
    // to src.
    ASSERT_EQ(::symlink("..", dir.file("src/sub/loop").c_str()), 0);
    EXPECT_TRUE(copyDirectory(qpath(dir.file("src")), qpath(dir.file("dst")), 1));
    EXPECT_EQ(TestSupport::readFile(dir.file("dst/sub/b.txt")), "b");
    // lstat still follows links in the middle of a path, so this rules out both a walk through the
    // link and a copy of the link itself: dst/sub/loop pointing to .. would make this path reach
    // dst/sub.
    EXPECT_FALSE(existsAtAll(dir.file("dst/sub/loop/sub")));
}
