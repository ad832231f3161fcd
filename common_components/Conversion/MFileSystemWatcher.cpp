/*
 * Reports watched files and folders that have disappeared, as found by a polling engine in its own
 * thread. m_paths holds what the owner asked to watch and filters the engine's reports, which
 * arrive later through the event loop. It is used in the watcher's own thread, so it needs no
 * lock.
 */
#include "MFileSystemWatcher.h"

#include <QDebug>

#include "MFileSystemLosedWatcherEngine.h"

MFileSystemWatcher::MFileSystemWatcher(QObject* parent)
    : QFileSystemWatcher(parent), m_pEngine(new MFileSystemLosedWatcherEngine) {
    // The default connection type queues these calls, since the engine emits from its own thread
    // and the watcher lives in another.
    connect(m_pEngine, &MFileSystemLosedWatcherEngine::fileLosed, this,
            &MFileSystemWatcher::on_fileLosed);
    connect(m_pEngine, &MFileSystemLosedWatcherEngine::directoryLosed, this,
            &MFileSystemWatcher::on_directoryLosed);
}

MFileSystemWatcher::~MFileSystemWatcher() {
    // The engine's destructor ends its thread and waits for it.
    delete m_pEngine;
    m_pEngine = nullptr;
}

void MFileSystemWatcher::addPath(const QString& path) {
    qDebug("%s: path = %s", Q_FUNC_INFO, qUtf8Printable(path));
    if (path.isEmpty()) {
        qWarning("MFileSystemWatcher::addPath: path is empty");
        return;
    }
    addPaths(QStringList(path));
}

void MFileSystemWatcher::addPaths(const QStringList& paths) {
    if (paths.isEmpty()) {
        qWarning("MFileSystemWatcher::addPaths: list is empty");
        return;
    }
    // The engine may find a path gone before m_paths holds it, but the queued report is handled
    // after this method returns, so it is not lost. Given a and b with b missing, a is noted and
    // the warning names b.
    const QStringList missing = m_pEngine->addPaths(paths);
    for (const QString& path : paths) {
        if (!path.isEmpty() && !missing.contains(path) && !m_paths.contains(path)) {
            m_paths.append(path);
        }
    }
    if (!missing.isEmpty()) {
        qWarning("MFileSystemWatcher: failed to add paths: %s",
                 missing.join(QStringLiteral(", ")).toLocal8Bit().constData());
    }
}

void MFileSystemWatcher::removePath(const QString& path) {
    qDebug("%s: path = %s", Q_FUNC_INFO, qUtf8Printable(path));
    if (path.isEmpty()) {
        qWarning("MFileSystemWatcher::removePath: path is empty");
        return;
    }
    removePaths(QStringList(path));
}

void MFileSystemWatcher::removePaths(const QStringList& paths) {
    if (paths.isEmpty()) {
        qWarning("MFileSystemWatcher::removePaths: list is empty");
        return;
    }
    // Forgetting the paths here also silences a report that is already queued for one of them.
    for (const QString& path : paths) {
        m_paths.removeAll(path);
    }
    // When no path is left, this waits for the engine's thread to end, for a second at most.
    m_pEngine->removePaths(paths);
}

void MFileSystemWatcher::on_fileLosed(const QString& path) {
    qDebug("%s: path = %s", Q_FUNC_INFO, qUtf8Printable(path));
    // The engine has dropped the path by now, but m_paths keeps it; the path must be added again
    // to be watched once it is back.
    if (m_paths.contains(path)) {
        emit customFileChanged(path);
    }
}

void MFileSystemWatcher::on_directoryLosed(const QString& path) {
    qDebug("%s: path = %s", Q_FUNC_INFO, qUtf8Printable(path));
    if (m_paths.contains(path)) {
        emit customDirectoryChanged(path);
    }
}
