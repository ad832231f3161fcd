// A task's progress record. The pipeline's threads update it; any other thread
// (the GUI's poll) reads it at any time without a lock. Each field is read
// individually; a reader may see one field a little newer than another.
#pragma once

#include <atomic>
#include <cstdint>

namespace kovrane {

enum TaskState : int {
    kTaskWaiting = 0,
    kTaskRunning = 1,
    kTaskPaused = 2,
    kTaskCancelled = 3,
    kTaskError = 4,
    kTaskFinished = 5,
};

struct TaskProgress {
    std::atomic<int> state{kTaskWaiting};
    std::atomic<double> elapsed{0};   // seconds run, paused spans excluded
    std::atomic<double> duration{0};  // media seconds the task covers
    std::atomic<double> timeLeft{0};  // estimate, milliseconds
    std::atomic<double> progress{0};  // percent, 100 only when finished
    std::atomic<int64_t> bytesWritten{0};
};

}  // namespace kovrane
