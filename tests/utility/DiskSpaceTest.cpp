#include <gtest/gtest.h>

#include <string>

#include <cstdio>

#include <sys/statvfs.h>
#include <unistd.h>

#include <QStorageInfo>
#include <QString>

#include "TestSupport.h"
#include "diskspace.h"

namespace {
QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

quint64 statvfsAvailable(const std::string& path) {
    struct statvfs info;
    if (::statvfs(path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<quint64>(info.f_bavail) * info.f_frsize;
}
}  // namespace

TEST(DiskSpace, FreeSpaceOfAFolderAndNothingForOtherPaths) {
    TestSupport::TempDir dir;
    const quint64 free = GetDiskFreeSpaceByPath(qpath(dir.path()));
    EXPECT_GT(free, 0u);
    // Other processes write meanwhile: compare with what the system says
    // within a generous margin.
    const quint64 system = statvfsAvailable(dir.path());
    const quint64 margin = 256ull * 1024 * 1024;
    EXPECT_LT(free > system ? free - system : system - free, margin);
    EXPECT_GT(freeDiskSpace(qpath(dir.path())), 0u);

    const std::string file = dir.write("a.bin", "x");
    EXPECT_EQ(GetDiskFreeSpaceByPath(qpath(file)), 0u);
    EXPECT_EQ(GetDiskFreeSpaceByPath(qpath(dir.file("missing"))), 0u);
    EXPECT_EQ(freeDiskSpace(qpath(dir.file("missing"))), 0u);
}

TEST(DiskSpace, DriveIsTheMountPointOfThePathItself) {
    TestSupport::TempDir dir;
    const QString expected = QStorageInfo(qpath(dir.path())).rootPath();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(findDriveOfPath(qpath(dir.path())), expected);
    EXPECT_EQ(findDriveOfPath(qpath(dir.write("f.mp4", "x"))), expected);
    // A path that does not exist yet lies on the file system of its parent.
    EXPECT_EQ(findDriveOfPath(qpath(dir.file("new/out.mp4"))), expected);
    EXPECT_EQ(findDriveOfPath(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(findDriveOfPath(QString()), QString());

    // /proc is a mount of its own on Linux: not the root's file system.
    if (QStorageInfo(QStringLiteral("/proc")).rootPath() == QStringLiteral("/proc")) {
        EXPECT_EQ(findDriveOfPath(QStringLiteral("/proc/self/status")), QStringLiteral("/proc"));
    }
}

TEST(DiskSpace, EnoughSpaceNeedsANonEmptySourceStrictlySmallerThanTheFreeSpace) {
    TestSupport::TempDir dir;
    const std::string source = dir.write("src/a.bin", std::string(1000, 'a'));
    dir.write("src/.b.bin", std::string(24, 'b'));
    quint64 size = 0;
    quint64 free = 0;
    EXPECT_TRUE(hasEnoughDiskSpace(qpath(dir.file("src")), qpath(dir.path()), &size, &free));
    EXPECT_EQ(size, 1024u);
    EXPECT_GT(free, size);
    EXPECT_TRUE(hasEnoughDiskSpace(qpath(source), qpath(dir.path()), nullptr, nullptr));

    // Empty source: size 0 is not enough to say yes.
    EXPECT_FALSE(hasEnoughDiskSpace(qpath(dir.mkdir("empty")), qpath(dir.path()), &size, &free));
    EXPECT_EQ(size, 0u);
    // Unknown free space (target not a folder).
    EXPECT_FALSE(hasEnoughDiskSpace(qpath(source), qpath(source), &size, &free));
    EXPECT_EQ(free, 0u);

    // A sparse file larger than the free space takes no room itself.
    const std::string huge = dir.file("huge/sparse.bin");
    dir.mkdir("huge");
    const quint64 available = GetDiskFreeSpaceByPath(qpath(dir.path()));
    std::FILE* f = std::fopen(huge.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    if (::truncate(huge.c_str(), static_cast<off_t>(available + available / 2 + 4096)) != 0) {
        GTEST_SKIP() << "no sparse files here";
    }
    EXPECT_FALSE(hasEnoughDiskSpace(qpath(dir.file("huge")), qpath(dir.path()), &size, &free));
    EXPECT_GT(size, free);
}
