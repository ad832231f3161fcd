/*
 * Sets up and tears down the thread on which the sound pump drives the audio device. After the
 * pump has moved there, it is reached only through queued calls, so its device and timer are used
 * on their own thread alone. Wake requests return at once, while start and shutdown block until
 * the pump has done them.
 */
#include "QtSoundOutput.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "PlayerLog.h"
#include "SoundPump.h"
#include "TarvoRuntime.h"

namespace lumeran {

std::unique_ptr<QtSoundOutput> QtSoundOutput::open(PlaybackState& state,
                                                   AudioCallbackSlot& callback,
                                                   SoundFormat format) {
    if (QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<QtSoundOutput> output(new QtSoundOutput());
    output->thread_ = std::make_unique<QThread>();
    output->thread_->setObjectName(QStringLiteral("lumeran sound"));
    // The thread's error object goes with it (the callback may have made one).
    QObject::connect(output->thread_.get(), &QThread::finished, [] { ReleaseTarvoException(); });
    output->pump_ = new SoundPump(state, callback, format);
    output->pump_->moveToThread(output->thread_.get());
    output->thread_->start();
    bool started = false;
    // The thread must be running by now, since its event loop carries out the call. Blocking
    // ensures that started is filled in before it is read.
    QMetaObject::invokeMethod(output->pump_, "start", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(bool, started));
    if (!started) {
        logLine(kLogInfo, "No audio device takes the sound; playing on the player's own clock");
        // Dropping output here runs the destructor, which ends the thread and deletes the pump.
        return nullptr;
    }
    return output;
}

QtSoundOutput::~QtSoundOutput() {
    if (pump_ != nullptr) {
        // Must come before quit: without a running event loop the blocking call would never
        // return.
        QMetaObject::invokeMethod(pump_, "shutdown", Qt::BlockingQueuedConnection);
    }
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
    delete pump_;
}

void QtSoundOutput::wake() {
    QMetaObject::invokeMethod(pump_, "wake", Qt::QueuedConnection);
}

}  // namespace lumeran
