// MFileSystemLosedWatcherEngine: the thread that notices when a registered
// file or folder has disappeared (deleted, renamed, its disc taken out). It
// tests every path for existence on each pass of its own event loop's timer
// and reports a vanished path once, by fileLosed or directoryLosed, after it
// has dropped the path.
//
// The object lives in its own thread (it moves itself there), so its timer
// slot runs there. addPaths and removePaths are called from the owner's
// thread (the GUI thread of MFileSystemWatcher): one mutex guards the two
// tables, and is never held while a path is tested, so that a path on a
// file system that no longer answers (a network share gone) holds up the
// pass, never the owner. The first addPaths starts the thread; removing the
// last path ends it (and waits for it, a moment at most: a pass waiting on
// a path that does not answer ends the thread once it returns); a later
// addPaths starts it again, or keeps the ending thread going. The owner
// quits and waits for the thread before it deletes the object. The signals
// are emitted in the engine's thread; receivers elsewhere get them queued,
// with a copy of the path.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class MFileSystemLosedWatcherEngine : public QThread {
    Q_OBJECT
public:
    // How often the paths are tested unless setPollInterval says otherwise.
    static constexpr int kDefaultPollIntervalMs = 250;

    explicit MFileSystemLosedWatcherEngine(QObject* parent = nullptr);
    ~MFileSystemLosedWatcherEngine() override;

    // Watches each existing path (an existing folder as a folder, anything
    // else as a file; a path registered again stays watched once) and starts
    // the thread. Returns the paths that did not exist, which are not
    // watched.
    QStringList addPaths(const QStringList& paths);
    // Stops watching the paths; returns those that were not watched. When
    // nothing is left to watch, ends the thread and returns after it has
    // ended.
    QStringList removePaths(const QStringList& paths);

    // The pass interval of the next start of the thread.
    void setPollInterval(int ms) { m_pollIntervalMs = ms; }
    QStringList watchedFiles() const;
    QStringList watchedDirectories() const;

signals:
    void fileLosed(QString path);
    void directoryLosed(QString path);

protected:
    void run() override;

private slots:
    void timeout();

private:
    // Ends the event loop and, unless called from the engine's own thread,
    // waits for the thread, limitMs at most (-1: for ever).
    void stopAndWait(int limitMs);
    // Tests the paths of table (registered -> tested) and drops and reports
    // those gone, by report.
    void dropGone(QHash<QString, QString> MFileSystemLosedWatcherEngine::*table,
                  void (MFileSystemLosedWatcherEngine::*report)(QString));

    mutable QMutex m_mutex;
    // The thread has made its last look at the tables (or never ran): a
    // path added now needs a new start.
    bool m_loopEnded = true;
    // The owner is deleting the engine.
    bool m_deleting = false;
    // Registered path -> the path its existence is tested by.
    QHash<QString, QString> m_files;
    QHash<QString, QString> m_directories;
    int m_pollIntervalMs = kDefaultPollIntervalMs;
};
