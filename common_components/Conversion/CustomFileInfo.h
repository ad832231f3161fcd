// CustomFileInfo: a folder (or file) whose drive the free-disk-space watcher
// keeps an eye on, with the limits below which it warns.
#pragma once

#include <QString>
#include <QtGlobal>

struct CustomFileInfo {
    // Free bytes below which running conversions are suspended.
    static constexpr qint64 kDefaultSuspendLimit = 524288000;

    explicit CustomFileInfo(const QString& filePath = QString()) : path(filePath) {}

    QString path;
    qint64 first = 0;
    qint64 second = 0;
    qint64 suspendLimit = kDefaultSuspendLimit;
    qint64 cancelLimit = 0;
};
