#include "MFileSystemLosedWatcherEngine.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>
#include <iterator>

MFileSystemLosedWatcherEngine::MFileSystemLosedWatcherEngine(QObject* parent) : QThread(parent) {
    // The timer's slot must run in the polling thread, not in the owner's.
    moveToThread(this);
}

namespace {

// How long removing the last path waits for the thread to end.
constexpr unsigned long kEndWaitMs = 1000;

}  // namespace

MFileSystemLosedWatcherEngine::~MFileSystemLosedWatcherEngine() {
    {
        QMutexLocker lock(&m_mutex);
        m_deleting = true;
    }
    stopAndWait(-1);
}

QStringList MFileSystemLosedWatcherEngine::addPaths(const QStringList& paths) {
    qDebug("%s: paths = %s", Q_FUNC_INFO, qUtf8Printable(paths.join(QStringLiteral(", "))));
    QStringList missing;
    QStringList files;
    QStringList folders;
    // Looked at before the lock is taken, as the pass tests its paths.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        (!info.exists() ? missing : info.isDir() ? folders : files).append(path);
    }
    QMutexLocker lock(&m_mutex);
    for (const QString& path : folders) {
        // A folder given without its trailing separator must still be a
        // folder when it is tested, not a file of the same name.
        m_directories.insert(path, path.endsWith(QLatin1Char('/')) ? path : path + '/');
    }
    for (const QString& path : files) {
        m_files.insert(path, path);
    }
    if (m_loopEnded) {
        // A thread past its last look at the tables ends at once.
        lock.unlock();
        wait();
        lock.relock();
        m_loopEnded = false;
        start(QThread::InheritPriority);
    }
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
        stopAndWait(kEndWaitMs);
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
    for (;;) {
        exec();
        // Paths added while the loop was told to end keep it going.
        QMutexLocker lock(&m_mutex);
        if (m_deleting || (m_files.isEmpty() && m_directories.isEmpty())) {
            m_loopEnded = true;
            break;
        }
    }
    delete timer;
}

void MFileSystemLosedWatcherEngine::timeout() {
    dropGone(&MFileSystemLosedWatcherEngine::m_files, &MFileSystemLosedWatcherEngine::fileLosed);
    dropGone(&MFileSystemLosedWatcherEngine::m_directories,
             &MFileSystemLosedWatcherEngine::directoryLosed);
}

void MFileSystemLosedWatcherEngine::dropGone(
    QHash<QString, QString> MFileSystemLosedWatcherEngine::*table,
    void (MFileSystemLosedWatcherEngine::*report)(QString)) {
    QHash<QString, QString> tested;
    {
        QMutexLocker lock(&m_mutex);
        tested = this->*table;
    }
    // Tested without the lock: a path that does not answer holds up only
    // this pass.
    for (auto it = tested.begin(); it != tested.end();) {
        it = QFileInfo::exists(it.value()) ? tested.erase(it) : std::next(it);
    }
    for (auto it = tested.cbegin(); it != tested.cend(); ++it) {
        {
            QMutexLocker lock(&m_mutex);
            // Only while it is still registered as it was tested.
            const auto registered = (this->*table).find(it.key());
            if (registered == (this->*table).end() || registered.value() != it.value()) {
                continue;
            }
            (this->*table).erase(registered);
        }
        emit(this->*report)(it.key());
    }
}

void MFileSystemLosedWatcherEngine::stopAndWait(int limitMs) {
    // quit() directly rather than a queued call: a queued quit posted while
    // the thread is not running would end the loop of its next start at
    // once. A quit before the loop is entered still makes exec() return.
    quit();
    if (QThread::currentThread() != this) {
        if (limitMs < 0) {
            wait();
        } else {
            wait(static_cast<unsigned long>(limitMs));
        }
    }
}
