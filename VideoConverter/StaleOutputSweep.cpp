#include "StaleOutputSweep.h"

#include <algorithm>
#include <chrono>

#include <QDebug>
#include <QFile>

#include "AVBased/converter.h"

StaleOutputSweep::StaleOutputSweep(const QStringList& folders) {
    for (const QString& folder : folders) {
        const std::string native = QFile::encodeName(folder).toStdString();
        if (!native.empty() &&
            std::find(folders_.begin(), folders_.end(), native) == folders_.end()) {
            folders_.push_back(native);
        }
    }
    thread_ = std::thread([this] { run(); });
}

StaleOutputSweep::~StaleOutputSweep() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

void StaleOutputSweep::run() {
    if (!sweep()) {
        return;
    }
    // A second past the grace, so that a run killed before the first pass
    // has ended.
    const auto grace = std::chrono::seconds(AVBased::STALE_OUTPUT_GRACE_SECONDS + 1);
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_.wait_for(lock, grace, [this] { return stopping_; })) {
        return;
    }
    lock.unlock();
    sweep();
}

bool StaleOutputSweep::sweep() {
    for (const std::string& folder : folders_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return false;
            }
        }
        const int removed = RemoveStaleConversionOutputs(folder.c_str());
        if (removed > 0) {
            qDebug("%s: %d unfinished outputs of ended runs removed from %s", Q_FUNC_INFO, removed,
                   folder.c_str());
        }
    }
    return true;
}
