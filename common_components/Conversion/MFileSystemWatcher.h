// MFileSystemWatcher: the watcher of imported sources. The main window
// registers the path of every imported media file and disc folder; when a
// registered path no longer exists, customFileChanged (a file) or
// customDirectoryChanged (a folder) reports it once, in the GUI thread,
// with the path as it was registered. Changes of content, size or time are
// not reported.
//
// The disappearance is noticed by its MFileSystemLosedWatcherEngine, a
// polling thread owned by the watcher (ended and deleted with it). The
// QFileSystemWatcher base is kept idle: its native notifications drop a
// deleted path from its lists before the poll's report arrives, so the
// watcher keeps its own list of registered paths, by which a report is
// passed on only while its path is still registered.
//
// Owned by the main window (Qt parent). GUI thread; failures (empty paths,
// paths that do not exist) are qWarning lines, nothing else.
#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

class MFileSystemLosedWatcherEngine;

class MFileSystemWatcher : public QFileSystemWatcher {
    Q_OBJECT
public:
    explicit MFileSystemWatcher(QObject* parent);
    ~MFileSystemWatcher() override;

    // An empty path only warns; a path that does not exist is named in a
    // warning and not watched.
    void addPath(const QString& path);
    void addPaths(const QStringList& paths);
    // An empty path (or list) only warns.
    void removePath(const QString& path);
    void removePaths(const QStringList& paths);

    // The registered paths, in registration order.
    QStringList paths() const { return m_paths; }
    // The engine, for its pass interval and its state.
    MFileSystemLosedWatcherEngine* engine() const { return m_pEngine; }

signals:
    void customFileChanged(const QString& path);
    void customDirectoryChanged(const QString& path);

private slots:
    void on_fileLosed(const QString& path);
    void on_directoryLosed(const QString& path);

private:
    MFileSystemLosedWatcherEngine* m_pEngine;
    QStringList m_paths;
};
