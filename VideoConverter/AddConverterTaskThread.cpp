#include "AddConverterTaskThread.h"

#include <QCoreApplication>
#include <QDebug>

namespace Internal {

AddConverterTaskThread::AddConverterTaskThread() : QThread(nullptr) {
    moveToThread(this);
}

AddConverterTaskThread::~AddConverterTaskThread() {
    quit();
    wait();
}

void AddConverterTaskThread::run() {
    // Requests left over from an earlier run (a stop after the end of
    // adding) would end this one at once.
    QCoreApplication::removePostedEvents(this);
    m_bEnding = false;
    emit singal_started();
    qDebug("%s, emit singal_started", Q_FUNC_INFO);
    exec();
}

bool AddConverterTaskThread::endRun() {
    // Both requests may be queued in the same run (a stop after the end of
    // adding): only the first one ends it and is relayed.
    if (m_bEnding) {
        return false;
    }
    m_bEnding = true;
    QMetaObject::invokeMethod(this, "quit", Qt::AutoConnection);
    return true;
}

void AddConverterTaskThread::on_reciveCanStopedSignal() {
    if (endRun()) {
        emit singal_autostoped();
    }
}

void AddConverterTaskThread::on_reciveStopSingal() {
    if (endRun()) {
        emit singal_stoped();
    }
}

}  // namespace Internal
