// CustomFileInfo: a folder (or file) whose file system the free-disk-space
// watcher measures, with the two limits of free bytes at which it reports the
// entry. A plain value; it travels between threads in queued signals under
// the meta-type name "CustomFileInfo" (registerCustomFileInfoMetaType).
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class CustomFileInfo {
public:
    // Free bytes at or below which an entry made from a path alone is
    // reported for suspension.
    static constexpr quint64 kDefaultSuspendLimit = 524288000;

    // An empty path with both limits 0.
    CustomFileInfo() = default;
    // path with the default limits: suspension kDefaultSuspendLimit,
    // cancellation 0 (never reached while the suspension limit is above it).
    explicit CustomFileInfo(const QString& path)
        : m_path(path), m_suspendLimit(kDefaultSuspendLimit) {}
    CustomFileInfo(const QString& path, quint64 suspendLimit, quint64 cancelLimit)
        : m_path(path), m_suspendLimit(suspendLimit), m_cancelLimit(cancelLimit) {}

    QString path() const { return m_path; }
    quint64 suspendLimit() const { return m_suspendLimit; }
    quint64 cancelLimit() const { return m_cancelLimit; }

private:
    QString m_path;
    quint64 m_suspendLimit = 0;
    quint64 m_cancelLimit = 0;
};

inline bool operator==(const CustomFileInfo& a, const CustomFileInfo& b) {
    return a.path() == b.path() && a.suspendLimit() == b.suspendLimit() &&
           a.cancelLimit() == b.cancelLimit();
}

Q_DECLARE_METATYPE(CustomFileInfo)

// Registers the type under "CustomFileInfo" (and its list) for queued
// signals; any thread, any number of times.
void registerCustomFileInfoMetaType();
