// MCustomFileInfoWatcher: the free-disk-space watcher. The main window
// registers its output folder; while the watcher runs (startWatcher), its
// engine measures the folder's file system on each pass and the watcher
// reports a folder whose free space has fallen to its suspension limit by
// suspendtask, or to its cancellation limit by canceltask, once per
// registration.
//
// The measuring is done by its MCustomFileInfoWatcherEngine, a thread owned
// by the watcher (ended and deleted with it). The engine's reports are
// connected directly, so suspendtask and canceltask are emitted in the
// engine's thread; receivers in the GUI thread get them queued (the type is
// registered by the constructor). The QFileSystemWatcher base stays idle.
//
// Once started, the watcher keeps watching across registrations: removing
// the last entry ends the engine's thread, and the next registration starts
// it again, until stopWatcher.
//
// Owned by the main window (Qt parent); its slots are called in the GUI
// thread. Paths that do not exist are ignored without a message.
#pragma once

#include <QFileSystemWatcher>
#include <QList>

#include "CustomFileInfo.h"

class MCustomFileInfoWatcherEngine;

class MCustomFileInfoWatcher : public QFileSystemWatcher {
    Q_OBJECT
public:
    explicit MCustomFileInfoWatcher(QObject* parent);
    ~MCustomFileInfoWatcher() override;

    // The engine, for its pass interval, its free-space query and its table.
    MCustomFileInfoWatcherEngine* engine() const { return m_pEngine; }
    // Whether startWatcher was called since the last stopWatcher.
    bool isWatching() const { return m_bWatching; }

signals:
    void suspendtask(CustomFileInfo info);
    void canceltask(CustomFileInfo info);

public slots:
    // Registers info when its path exists.
    void addCustomFileInfo(CustomFileInfo info);
    void addCustomFileInfos(QList<CustomFileInfo> infos);
    // Drops the entry of info's path.
    void removeCustomFileInfo(CustomFileInfo info);
    void removeCustomFileInfos(QList<CustomFileInfo> infos);
    // startWatcher after ms milliseconds.
    void startWatcherDelaySpecialMsec(int ms);
    // Starts the engine's thread (nothing when it runs).
    void startWatcher();
    // Ends the engine's event loop.
    void stopWatcher();

private slots:
    void on_FileInfoSizeCrossBorder(CustomFileInfo info);
    void on_FileInfoSizeChangeInterrupt(CustomFileInfo info);

private:
    MCustomFileInfoWatcherEngine* m_pEngine;
    bool m_bWatching = false;
};
