/*
 * Stops a converter on a worker thread; ended and released, both under one mutex, settle whether
 * run() or release() frees it.
 */
#include "StopConvertThread.h"

#include "AVBased/converter.h"

void StopConvertThread::run() {
    if (converter != nullptr) {
        converter->Stop(true);
        converter->RemoveAllTasks();
    }
    madeFolders.removeEmptied();
    const std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    if (released && converter != nullptr) {
        converter->Free();
    }
}

void StopConvertThread::release(StopConvertThread* thread) {
    {
        const std::lock_guard<std::mutex> lock(thread->mutex);
        if (thread->isRunning() && !thread->ended) {
            thread->released = true;
            // Connected under the lock while ended is still false, so finished has not been
            // emitted yet and the deletion cannot be missed.
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            return;
        }
    }
    // Not started, or at its end: nothing is left to wait for.
    thread->wait();
    if (thread->converter != nullptr) {
        thread->converter->Free();
    }
    delete thread;
}
