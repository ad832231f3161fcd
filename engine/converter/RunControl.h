// Pause, resume and stop for one task, shared by all its stage threads. Stage
// threads call proceed() before each unit of work: a paused task therefore
// parks every stage on a condition variable and uses no CPU until resumed.
// Also keeps the task's running time, which excludes paused spans.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kovrane {

class RunControl {
public:
    // Any thread. Pausing a stopped task does nothing.
    void pause();
    void resume();
    // Any thread; wakes every parked stage. Irreversible.
    void stop();

    // Stage threads: blocks while paused. False once stopped.
    bool proceed();

    bool paused() const;
    // Lock-free; cheap enough for FFmpeg's I/O interrupt callback.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // Starts the running clock (the first call only).
    void startClock();
    // Seconds run since startClock, paused spans excluded.
    double elapsedSeconds() const;

private:
    using Clock = std::chrono::steady_clock;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool paused_ = false;
    std::atomic<bool> stopped_{false};
    bool clockStarted_ = false;
    Clock::time_point runningSince_;
    Clock::duration runBefore_{};
};

}  // namespace kovrane
