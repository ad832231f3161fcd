/*
 * Scans a small fixed folder tree and compares the results with exact lists, so the order of
 * entries is tested as well as their presence. The tree mixes upper and lower case and hidden
 * entries, because the scans differ there: file suffixes ignore case, folder suffixes do not, and
 * hidden entries are left out of the listings but counted in the total size. Each test builds a
 * tree of its own, so one can add a link or folder without affecting another. The last test adds a
 * link to a parent folder and expects nearly unchanged results.
 */
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "TestSupport.h"
#include "folderscan.h"

namespace {

QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

// A small disc-like tree:
//   BDMV/            (STREAM/ with 00001.m2ts, 00002.M2TS; index.bdmv)
//   Extra/bdmv/      (a.m2ts: lower-case folder, not a match)
//   Extra/Video.mp4, b.MP4, .hidden.mp4, .secret/c.mp4
struct DiscTree {
    TestSupport::TempDir dir;
    // The contents differ in length so that sizes can be checked: 100, 20, 3, 2, 1, 3, 6 and 7
    // bytes in this order, 142 in all. Changing one also changes the sums in the size tests.
    DiscTree() {
        dir.write("BDMV/STREAM/00001.m2ts", std::string(100, 'a'));
        dir.write("BDMV/STREAM/00002.M2TS", std::string(20, 'b'));
        dir.write("BDMV/index.bdmv", "idx");
        dir.write("Extra/bdmv/a.m2ts", "zz");
        dir.write("Extra/Video.mp4", "v");
        dir.write("b.MP4", "mp4");
        dir.write(".hidden.mp4", "hidden");
        dir.write(".secret/c.mp4", "secret!");
    }
    // Builds the full path the scans return; nothing needs to exist there.
    QString p(const std::string& name) const { return qpath(dir.file(name)); }
};

}  // namespace

TEST(FolderScan, FolderTreeListsParentsBeforeChildrenAndSkipsHidden) {
    DiscTree t;
    const QString root = qpath(t.dir.path());
    // The start folder comes first, and .secret does not appear.
    EXPECT_EQ(listFolderTree(root), (QStringList{root, t.p("BDMV"), t.p("BDMV/STREAM"),
                                                 t.p("Extra"), t.p("Extra/bdmv")}));
    const QString missing = t.p("missing");
    // A missing start folder is still returned as the only entry; the scan does not check that it
    // exists.
    EXPECT_EQ(listFolderTree(missing), QStringList{missing});
}

TEST(FolderScan, FilesRecursiveListsVisibleFilesDepthFirst) {
    DiscTree t;
    // A folder's own files come before those of its subfolders: index.bdmv is listed ahead of the
    // files in STREAM.
    EXPECT_EQ(listFilesRecursive(qpath(t.dir.path())),
              (QStringList{t.p("b.MP4"), t.p("BDMV/index.bdmv"), t.p("BDMV/STREAM/00001.m2ts"),
                           t.p("BDMV/STREAM/00002.M2TS"), t.p("Extra/bdmv/a.m2ts"),
                           t.p("Extra/Video.mp4")}));
    // Unlike listFolderTree, a missing folder gives nothing here.
    EXPECT_TRUE(listFilesRecursive(t.p("missing")).isEmpty());
}

TEST(FolderScan, SuffixSearchIsCaseInsensitivePerListedSuffix) {
    DiscTree t;
    const QString root = qpath(t.dir.path());
    EXPECT_EQ(findFilesBySuffixes(root, QStringLiteral(".mp4")),
              (QStringList{t.p("b.MP4"), t.p("Extra/Video.mp4")}));
    // Each listed suffix matches on its own: a file matching two appears twice.
    EXPECT_EQ(
        findFilesBySuffixes(root, QStringLiteral(".mp4|.MP4")),
        (QStringList{t.p("b.MP4"), t.p("b.MP4"), t.p("Extra/Video.mp4"), t.p("Extra/Video.mp4")}));
    // An empty suffix (trailing bar) matches every file.
    EXPECT_EQ(findFilesBySuffixes(t.p("Extra"), QStringLiteral(".none|")),
              (QStringList{t.p("Extra/bdmv/a.m2ts"), t.p("Extra/Video.mp4")}));
}

TEST(FolderScan, FolderSuffixSearchIsCaseSensitiveAndIncludesTheStart) {
    DiscTree t;
    const QString root = qpath(t.dir.path());
    // Extra/bdmv differs in case and is not found.
    EXPECT_EQ(findDirsBySuffix(root, QStringLiteral("BDMV")), QStringList{t.p("BDMV")});
    // The start folder is tested like the folders below it.
    EXPECT_EQ(findDirsBySuffix(t.p("BDMV"), QStringLiteral("BDMV")), QStringList{t.p("BDMV")});
    EXPECT_EQ(findDirsBySuffix(root, QStringLiteral("bdmv")), QStringList{t.p("Extra/bdmv")});

    // Two steps with different rules: the folder names must match in case, so both spellings are
    // listed, while .m2ts also finds 00002.M2TS. Files are searched at any depth below a matching
    // folder, and index.bdmv is dropped by its suffix.
    EXPECT_EQ(findFilesInFolders(root, QStringLiteral("BDMV|bdmv"), QStringLiteral(".m2ts")),
              (QStringList{t.p("BDMV/STREAM/00001.m2ts"), t.p("BDMV/STREAM/00002.M2TS"),
                           t.p("Extra/bdmv/a.m2ts")}));
    // No folder matches, so there is nowhere to look for files.
    EXPECT_TRUE(findFilesInFolders(root, QStringLiteral("VIDEO_TS"), QString()).isEmpty());
}

TEST(FolderScan, TotalSizeCountsHiddenEntries) {
    DiscTree t;
    // One term per file in the order DiscTree writes them; the last two, 6 and 7, are .hidden.mp4
    // and .secret/c.mp4, which the listings skip.
    EXPECT_EQ(pathTotalSize(QFileInfo(qpath(t.dir.path()))), 100u + 20 + 3 + 2 + 1 + 3 + 6 + 7);
    EXPECT_EQ(pathTotalSize(QFileInfo(t.p("BDMV/STREAM/00002.M2TS"))), 20u);
    EXPECT_EQ(pathTotalSize(QFileInfo(qpath(t.dir.mkdir("empty")))), 0u);
    // A missing path counts as 0, the same as an empty folder, so the size alone cannot tell them
    // apart.
    EXPECT_EQ(pathTotalSize(QFileInfo(t.p("missing"))), 0u);
}

// A link back to a parent folder must not make a scan endless.
TEST(FolderScan, LinkToAParentFolderIsNotWalkedAgain) {
    DiscTree t;
    // Extra/up leads back to the root of the tree, so following it would visit every folder again.
    ASSERT_EQ(::symlink("..", t.dir.file("Extra/up").c_str()), 0);
    const QString root = qpath(t.dir.path());

    // The link itself is listed as a folder, but nothing beneath it is.
    EXPECT_EQ(listFolderTree(root),
              (QStringList{root, t.p("BDMV"), t.p("BDMV/STREAM"), t.p("Extra"), t.p("Extra/bdmv"),
                           t.p("Extra/up")}));
    EXPECT_EQ(listFilesRecursive(root),
              (QStringList{t.p("b.MP4"), t.p("BDMV/index.bdmv"), t.p("BDMV/STREAM/00001.m2ts"),
                           t.p("BDMV/STREAM/00002.M2TS"), t.p("Extra/bdmv/a.m2ts"),
                           t.p("Extra/Video.mp4")}));
    // The same sum as without the link: neither its target nor the link itself adds to the size.
    EXPECT_EQ(pathTotalSize(QFileInfo(root)), 100u + 20 + 3 + 2 + 1 + 3 + 6 + 7);
}
