#include "TaskQueue.h"

#include <algorithm>
#include <sched.h>
#include <utility>
#include <thread>

namespace kovrane {

namespace {

bool isActive(const ConvertTask& task) {
    const int s = task.state();
    return s == AVBased::CONVERT_TASK_RUNNING || s == AVBased::CONVERT_TASK_PAUSED;
}

}  // namespace

TaskQueue::TaskQueue() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set)) {
                cores_.push_back(c);
            }
        }
    }
    if (cores_.empty()) {
        const int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        for (int c = 0; c < count; ++c) {
            cores_.push_back(c);
        }
    }
}

TaskQueue::~TaskQueue() {
    removeAll();
}

void TaskQueue::add(std::shared_ptr<ConvertTask> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    schedule();
}

std::shared_ptr<ConvertTask> TaskQueue::find(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& task : tasks_) {
        if (task->id() == id) {
            return task;
        }
    }
    return nullptr;
}

void TaskQueue::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    if (paused_) {
        paused_ = false;
        for (const auto& task : tasks_) {
            task->resume();
        }
    }
    schedule();
}

void TaskQueue::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || paused_) {
        return;
    }
    paused_ = true;
    for (const auto& task : tasks_) {
        if (isActive(*task)) {
            task->pause();
        }
    }
}

void TaskQueue::stop(bool wait) {
    std::vector<std::shared_ptr<ConvertTask>> tasks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        paused_ = false;
        tasks = tasks_;
    }
    // Outside the lock: an ending task calls back into the queue.
    for (const auto& task : tasks) {
        task->cancel();
    }
    if (wait) {
        for (const auto& task : tasks) {
            task->join();
        }
    }
}

void TaskQueue::removeAll() {
    stop(true);
    std::lock_guard<std::mutex> lock(mutex_);
    removed_.insert(removed_.end(), tasks_.begin(), tasks_.end());
    tasks_.clear();
}

bool TaskQueue::canStart() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !running_ || paused_;
}

bool TaskQueue::hasPending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [](const std::shared_ptr<ConvertTask>& t) { return !t->ended(); });
}

void TaskQueue::setMaxRunning(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    maxRunning_ = std::max(1, count);
    schedule();
}

void TaskQueue::setThreadBudget(int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every core: the codecs size their own thread pools, as the ffmpeg
    // command line lets them.
    const int cores = static_cast<int>(cores_.size());
    threads_ = threads >= cores ? 0 : std::max(1, threads);
}

int TaskQueue::threadBudget() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
}

void TaskQueue::schedule() {
    if (!running_ || paused_) {
        return;
    }
    int active = 0;
    for (const auto& task : tasks_) {
        active += isActive(*task) ? 1 : 0;
    }
    for (const auto& task : tasks_) {
        if (active >= maxRunning_) {
            break;
        }
        // A task cancelled meanwhile does not start and takes no place.
        if (task->state() == AVBased::CONVERT_TASK_WAITING &&
            task->start(threads_, leastUsedCores(), [this] { taskEnded(); })) {
            ++active;
        }
    }
    const bool pending =
        std::any_of(tasks_.begin(), tasks_.end(),
                    [](const std::shared_ptr<ConvertTask>& t) { return !t->ended(); });
    if (!pending) {
        running_ = false;
    }
}

std::vector<int> TaskQueue::leastUsedCores() const {
    if (threads_ <= 0) {
        return {};
    }
    std::vector<std::pair<int, int>> use;  // (tasks on the core, core)
    for (int core : cores_) {
        use.emplace_back(0, core);
    }
    for (const auto& task : tasks_) {
        if (!isActive(*task)) {
            continue;
        }
        for (int core : task->cores()) {
            for (auto& u : use) {
                u.first += u.second == core ? 1 : 0;
            }
        }
    }
    std::stable_sort(use.begin(), use.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> chosen;
    for (std::size_t i = 0; i < use.size() && static_cast<int>(chosen.size()) < threads_; ++i) {
        chosen.push_back(use[i].second);
    }
    return chosen;
}

void TaskQueue::taskEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    schedule();
}

}  // namespace kovrane
