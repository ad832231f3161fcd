#include "MFileSystemLosedWatcherEngine.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

MFileSystemLosedWatcherEngine::MFileSystemLosedWatcherEngine(QObject* parent) : QThread(parent) {
    // The timer's slot must run in the polling thread, not in the owner's.
    moveToThread(this);
}

MFileSystemLosedWatcherEngine::~MFileSystemLosedWatcherEngine() {
    stopAndWait();
}

QStringList MFileSystemLosedWatcherEngine::addPaths(const QStringList& paths) {
    qDebug("%s: paths = %s", Q_FUNC_INFO, qUtf8Printable(paths.join(QStringLiteral(", "))));
    QStringList missing;
    QMutexLocker lock(&m_mutex);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            missing.append(path);
        } else if (info.isDir()) {
            // A folder given without its trailing separator must still be a
            // folder when it is tested, not a file of the same name.
            m_directories.insert(path, path.endsWith(QLatin1Char('/')) ? path : path + '/');
        } else {
            m_files.insert(path, path);
        }
    }
    start(QThread::InheritPriority);
    return missing;
}

QStringList MFileSystemLosedWatcherEngine::removePaths(const QStringList& paths) {
    qDebug("%s: paths = %s", Q_FUNC_INFO, qUtf8Printable(paths.join(QStringLiteral(", "))));
    QStringList unknown;
    bool empty = false;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString& path : paths) {
            if (m_directories.remove(path) == 0 && m_files.remove(path) == 0) {
                unknown.append(path);
            }
        }
        empty = m_files.isEmpty() && m_directories.isEmpty();
    }
    if (empty) {
        // Outside the lock: a pass that is already due still needs it to end.
        stopAndWait();
    }
    return unknown;
}

QStringList MFileSystemLosedWatcherEngine::watchedFiles() const {
    QMutexLocker lock(&m_mutex);
    return m_files.keys();
}

QStringList MFileSystemLosedWatcherEngine::watchedDirectories() const {
    QMutexLocker lock(&m_mutex);
    return m_directories.keys();
}

void MFileSystemLosedWatcherEngine::run() {
    qDebug("%s", Q_FUNC_INFO);
    auto* timer = new QTimer;
    connect(timer, &QTimer::timeout, this, &MFileSystemLosedWatcherEngine::timeout);
    timer->start(m_pollIntervalMs);
    exec();
    delete timer;
}

void MFileSystemLosedWatcherEngine::timeout() {
    QMutexLocker lock(&m_mutex);
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (QFileInfo::exists(it.value())) {
            ++it;
            continue;
        }
        const QString path = it.key();
        it = m_files.erase(it);
        emit fileLosed(path);
    }
    for (auto it = m_directories.begin(); it != m_directories.end();) {
        if (QFileInfo::exists(it.value())) {
            ++it;
            continue;
        }
        const QString path = it.key();
        it = m_directories.erase(it);
        emit directoryLosed(path);
    }
}

void MFileSystemLosedWatcherEngine::stopAndWait() {
    // quit() directly rather than a queued call: a queued quit posted while
    // the thread is not running would end the loop of its next start at
    // once. A quit before the loop is entered still makes exec() return.
    quit();
    if (QThread::currentThread() != this) {
        wait();
    }
}
