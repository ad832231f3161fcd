/*
 * One mutex guards the flags and the clock's fields together. Running time is kept as closed spans
 * summed in runBefore_ plus an open one from runningSince_. Pausing closes a span and resuming
 * opens the next.
 */
#include "RunControl.h"

namespace kovrane {

void RunControl::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_ || stopped_) {
        return;
    }
    paused_ = true;
    if (clockStarted_) {
        runBefore_ += Clock::now() - runningSince_;
    }
}

void RunControl::resume() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!paused_) {
            return;
        }
        paused_ = false;
        runningSince_ = Clock::now();
    }
    wake_.notify_all();
}

void RunControl::stop() {
    {
        // The lock is needed though stopped_ is atomic: without it, the flag could change between
        // a waiter's check and its sleep, losing the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool RunControl::proceed() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (paused_ && !stopped_) {
        // The predicate covers spurious wake-ups and lets a stop release a paused stage.
        wake_.wait(lock, [this] { return !paused_ || stopped_; });
    }
    return !stopped_;
}

bool RunControl::paused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void RunControl::startClock() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clockStarted_) {
        return;
    }
    clockStarted_ = true;
    runningSince_ = Clock::now();
}

double RunControl::elapsedSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!clockStarted_) {
        return 0.0;
    }
    Clock::duration total = runBefore_;
    // Running 5 s, pausing 3 s, then running 2 s gives 5 + 2 = 7.
    if (!paused_) {
        total += Clock::now() - runningSince_;
    }
    return std::chrono::duration<double>(total).count();
}

}  // namespace kovrane
