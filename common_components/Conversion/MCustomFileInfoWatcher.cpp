/*
 * Passes registrations to a polling engine and its reports on as signals, and decides when the
 * engine's thread should run. The flag m_bWatching holds the wish to watch, apart from whether the
 * thread is running, because the engine ends its thread when its table becomes empty.
 */
#include "MCustomFileInfoWatcher.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include "MCustomFileInfoWatcherEngine.h"

// The engine gets no parent because it moves itself to its own thread, which Qt refuses for an
// object with a parent; the destructor therefore deletes it.
MCustomFileInfoWatcher::MCustomFileInfoWatcher(QObject* parent)
    : QFileSystemWatcher(parent), m_pEngine(new MCustomFileInfoWatcherEngine) {
    registerCustomFileInfoMetaType();
    // Direct connections run these slots in the engine's thread while it holds its table lock. A
    // receiver that is itself connected directly must not add or remove entries, or it would wait
    // on that lock for ever.
    connect(m_pEngine, &MCustomFileInfoWatcherEngine::fileInfoSizeChangeInterrupt, this,
            &MCustomFileInfoWatcher::on_FileInfoSizeChangeInterrupt, Qt::DirectConnection);
    connect(m_pEngine, &MCustomFileInfoWatcherEngine::fileInfoSizeCrossBorder, this,
            &MCustomFileInfoWatcher::on_FileInfoSizeCrossBorder, Qt::DirectConnection);
}

MCustomFileInfoWatcher::~MCustomFileInfoWatcher() {
    // The engine's destructor ends its thread and waits for it.
    delete m_pEngine;
    m_pEngine = nullptr;
}

void MCustomFileInfoWatcher::addCustomFileInfo(CustomFileInfo info) {
    qDebug("%s %d: %s", Q_FUNC_INFO, __LINE__, qUtf8Printable(info.path()));
    if (QFileInfo::exists(info.path())) {
        addCustomFileInfos(QList<CustomFileInfo>() << info);
    }
}

void MCustomFileInfoWatcher::addCustomFileInfos(QList<CustomFileInfo> infos) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    if (infos.isEmpty()) {
        return;
    }
    if (m_pEngine == nullptr) {
        qWarning("failed to add");
        return;
    }
    // The engine skips paths that do not exist, so the table can still be empty afterwards; that
    // is why its entries are tested below and not infos.
    m_pEngine->addCustomFileInfos(infos);
    // The removal of the last entry (a new output folder replacing the old
    // one) ended the thread; watching goes on with the new entry.
    if (m_bWatching && !m_pEngine->entries().isEmpty()) {
        m_pEngine->start(QThread::InheritPriority);
    }
}

void MCustomFileInfoWatcher::removeCustomFileInfo(CustomFileInfo info) {
    qDebug("%s %d: %s", Q_FUNC_INFO, __LINE__, qUtf8Printable(info.path()));
    // Also for a path that has gone: its entry must not stay behind.
    removeCustomFileInfos(QList<CustomFileInfo>() << info);
}

// Blocks until the engine's thread has ended when this empties the table. m_bWatching stays as it
// was.
void MCustomFileInfoWatcher::removeCustomFileInfos(QList<CustomFileInfo> infos) {
    if (!infos.isEmpty() && m_pEngine != nullptr) {
        m_pEngine->removeCustomFileInfos(infos);
    }
}

void MCustomFileInfoWatcher::startWatcherDelaySpecialMsec(int ms) {
    QTimer::singleShot(ms, this, &MCustomFileInfoWatcher::startWatcher);
}

void MCustomFileInfoWatcher::startWatcher() {
    qDebug("%s", Q_FUNC_INFO);
    m_bWatching = true;
    if (m_pEngine != nullptr) {
        m_pEngine->start(QThread::InheritPriority);
    }
}

// Does not wait: a pass in progress may still report after this returns. The entries stay
// registered for the next start.
void MCustomFileInfoWatcher::stopWatcher() {
    qDebug("%s", Q_FUNC_INFO);
    m_bWatching = false;
    if (m_pEngine != nullptr) {
        m_pEngine->quit();
    }
}

void MCustomFileInfoWatcher::on_FileInfoSizeChangeInterrupt(CustomFileInfo info) {
    emit suspendtask(info);
}

void MCustomFileInfoWatcher::on_FileInfoSizeCrossBorder(CustomFileInfo info) {
    emit canceltask(info);
}
