/*
 * Compares the size of a source with the free space at a target, and finds the mount point of a
 * path. Zero also stands for failure in the space query, so hasEnoughDiskSpace answers false when
 * either figure is zero.
 */
#include "diskspace.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "folderscan.h"

bool hasEnoughDiskSpace(QString source, QString target, quint64* sourceSize, quint64* freeSpace) {
    const quint64 size = pathTotalSize(QFileInfo(source));
    const quint64 available = freeDiskSpace(target);
    if (sourceSize) {
        *sourceSize = size;
    }
    if (freeSpace) {
        *freeSpace = available;
    }
    return size != 0 && available != 0 && size < available;
}

QString findDriveOfPath(const QString& path) {
    if (path.isEmpty()) {
        return QString();
    }
    QString existing = QFileInfo(path).absoluteFilePath();
    // For /mnt/a/new/x with only /mnt/a present, this climbs over /mnt/a/new and stops at /mnt/a.
    // A parent equal to the path itself means there is nothing further up.
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) {
            return QString();
        }
        existing = parent;
    }
    const QStorageInfo storage(existing);
    return storage.isValid() ? storage.rootPath() : QString();
}

quint64 GetDiskFreeSpaceByPath(QString path) {
    if (!QDir(path).exists()) {
        qDebug("%s %d path is not a directory!", Q_FUNC_INFO, __LINE__);
        return 0;
    }
    const QStorageInfo storage(path);
    if (!storage.isValid()) {
        return 0;
    }
    const qint64 available = storage.bytesAvailable();
    // Cast to unsigned, a negative answer would turn into an enormous amount of space.
    return available > 0 ? static_cast<quint64>(available) : 0;
}

quint64 freeDiskSpace(QString path) {
    return GetDiskFreeSpaceByPath(path);
}
