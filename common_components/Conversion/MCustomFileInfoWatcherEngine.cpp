#include "MCustomFileInfoWatcherEngine.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

#include "diskspace.h"

namespace {

// path itself when it is a folder, else the folder holding it; walked up to
// the nearest folder that still exists.
QString measuredFolder(const QString& path) {
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return folder;
}

}  // namespace

MCustomFileInfoWatcherEngine::MCustomFileInfoWatcherEngine(QObject* parent)
    : QThread(parent), m_freeSpace([](const QString& folder) { return freeDiskSpace(folder); }) {
    registerCustomFileInfoMetaType();
    // The timer's slot must run in the polling thread, not in the owner's.
    moveToThread(this);
}

MCustomFileInfoWatcherEngine::~MCustomFileInfoWatcherEngine() {
    stopAndWait();
}

QString MCustomFileInfoWatcherEngine::keyOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

void MCustomFileInfoWatcherEngine::addCustomFileInfos(const QList<CustomFileInfo>& infos) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    QMutexLocker lock(&m_mutex);
    for (const CustomFileInfo& info : infos) {
        if (QFileInfo::exists(info.path())) {
            m_table.insert(keyOf(info.path()), info);
        }
    }
}

void MCustomFileInfoWatcherEngine::removeCustomFileInfos(const QList<CustomFileInfo>& infos) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    bool empty = false;
    {
        QMutexLocker lock(&m_mutex);
        for (const CustomFileInfo& info : infos) {
            m_table.remove(keyOf(info.path()));
        }
        empty = m_table.isEmpty();
    }
    if (empty) {
        // Outside the lock: a pass that is already due still needs it to end.
        stopAndWait();
    }
}

QList<CustomFileInfo> MCustomFileInfoWatcherEngine::entries() const {
    QMutexLocker lock(&m_mutex);
    return m_table.values();
}

void MCustomFileInfoWatcherEngine::run() {
    qDebug("%s", Q_FUNC_INFO);
    auto* timer = new QTimer;
    connect(timer, &QTimer::timeout, this, &MCustomFileInfoWatcherEngine::timeout);
    timer->start(m_pollIntervalMs);
    exec();
    delete timer;
}

void MCustomFileInfoWatcherEngine::timeout() {
    QMutexLocker lock(&m_mutex);
    for (auto it = m_table.begin(); it != m_table.end();) {
        const CustomFileInfo info = it.value();
        const quint64 free = freeBytesFor(info);
        if (free <= info.suspendLimit()) {
            it = m_table.erase(it);
            emit fileInfoSizeChangeInterrupt(info);
        } else if (free <= info.cancelLimit()) {
            it = m_table.erase(it);
            emit fileInfoSizeCrossBorder(info);
        } else {
            ++it;
        }
    }
}

quint64 MCustomFileInfoWatcherEngine::freeBytesFor(const CustomFileInfo& info) const {
    return m_freeSpace(measuredFolder(info.path()));
}

void MCustomFileInfoWatcherEngine::stopAndWait() {
    // quit() directly rather than a queued call: a queued quit posted while
    // the thread is not running would end the loop of its next start at
    // once.
    quit();
    if (QThread::currentThread() != this) {
        wait();
    }
}
