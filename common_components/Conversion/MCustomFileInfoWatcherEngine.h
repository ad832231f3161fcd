// MCustomFileInfoWatcherEngine: the thread that measures, on each pass of
// its own event loop's timer, the free space of the file system of every
// registered entry and reports an entry whose free space has fallen to one
// of its limits: fileInfoSizeChangeInterrupt at or below the suspension
// limit, otherwise fileInfoSizeCrossBorder at or below the cancellation
// limit. A reported entry is dropped first, so each registration is reported
// at most once.
//
// Entries are keyed by the folder that holds their path
// (QFileInfo::absolutePath); an entry with the key of an earlier one replaces
// it. The free space is read on the entry's own folder (the path itself when
// it is a folder), or on its nearest existing parent when it has gone, so a
// folder that is itself a mount point is measured on its own file system.
//
// The object lives in its own thread (it moves itself there). The add and
// remove operations are called from the owner's thread; one mutex guards the
// table against the pass in progress, and the reports are emitted under it
// (receivers in other threads get them queued). The thread is started only
// by start() (MCustomFileInfoWatcher::startWatcher); removing the last entry
// ends it and waits for it. The owner quits and waits for the thread before
// it deletes the object.
#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include "CustomFileInfo.h"

class MCustomFileInfoWatcherEngine : public QThread {
    Q_OBJECT
public:
    static constexpr int kDefaultPollIntervalMs = 5000;
    // Free bytes available on the file system of an existing folder.
    using FreeSpaceReader = std::function<quint64(const QString& folder)>;

    explicit MCustomFileInfoWatcherEngine(QObject* parent = nullptr);
    ~MCustomFileInfoWatcherEngine() override;

    // Keeps each entry whose path exists, under its key. Does not start the
    // thread.
    void addCustomFileInfos(const QList<CustomFileInfo>& infos);
    // Drops the entry under each info's key, whether or not its path still
    // exists. When the table is empty afterwards, ends the thread and
    // returns after it has ended.
    void removeCustomFileInfos(const QList<CustomFileInfo>& infos);

    // The table key of path: the absolute path of the folder holding it.
    static QString keyOf(const QString& path);
    QList<CustomFileInfo> entries() const;

    // The pass interval of the next start of the thread.
    void setPollInterval(int ms) { m_pollIntervalMs = ms; }
    // Replaces the free-space query (the file system's own answer by
    // default); set it before the thread starts.
    void setFreeSpaceReader(FreeSpaceReader reader) { m_freeSpace = std::move(reader); }

signals:
    void fileInfoSizeCrossBorder(CustomFileInfo info);
    void fileInfoSizeChangeInterrupt(CustomFileInfo info);

protected:
    void run() override;

private slots:
    void timeout();

private:
    // The free bytes for info, read on its folder as described above.
    quint64 freeBytesFor(const CustomFileInfo& info) const;
    void stopAndWait();

    mutable QMutex m_mutex;
    QHash<QString, CustomFileInfo> m_table;
    FreeSpaceReader m_freeSpace;
    int m_pollIntervalMs = kDefaultPollIntervalMs;
};
