#include "TaskRunner.h"

#include <chrono>

namespace kovrane {

namespace {

constexpr auto kTick = std::chrono::milliseconds(200);

}  // namespace

void updateTimes(const RunControl& control, TaskProgress& progress) {
    const double elapsed = control.elapsedSeconds();
    progress.elapsed = elapsed;
    const double percent = progress.progress.load();
    if (percent > 0 && percent < 100) {
        progress.timeLeft = elapsed * (100.0 - percent) / percent * 1000.0;
    }
}

void waitUpdatingTimes(std::mutex& mutex, std::condition_variable& changed,
                       const std::function<bool()>& ended, const RunControl& control,
                       TaskProgress& progress) {
    std::unique_lock<std::mutex> lock(mutex);
    while (!changed.wait_for(lock, kTick, ended)) {
        lock.unlock();
        updateTimes(control, progress);
        lock.lock();
    }
}

}  // namespace kovrane
