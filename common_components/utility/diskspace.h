// Free disk space and the mount point ("drive") of a path. Any thread; the
// free-space watcher calls freeDiskSpace from its own thread.
#pragma once

#include <QString>

// *sourceSize = pathTotalSize(source), *freeSpace = freeDiskSpace(target)
// (either output may be null); true exactly when both are non-zero and the
// size is below the free space.
bool hasEnoughDiskSpace(QString source, QString target, quint64* sourceSize, quint64* freeSpace);
// The mount point of the file system holding path (for a path that does not
// exist yet: holding its nearest existing parent), or "" for an empty path
// or when none is found.
QString findDriveOfPath(const QString& path);
// Bytes available to the calling user on the file system of the folder
// path; 0 when path is not an existing folder (logged) or the file system
// cannot be asked.
quint64 GetDiskFreeSpaceByPath(QString path);
// GetDiskFreeSpaceByPath(path).
quint64 freeDiskSpace(QString path);
