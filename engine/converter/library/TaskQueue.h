// The converter's queue: tasks in the order added, run up to a number at
// once, each with the same codec thread budget. Start runs or continues the
// queue; Pause holds every running task where it is (their threads park and
// use no processor) and starts nothing new; Stop cancels every task that has
// not ended.
//
// Threads: every member may be called from any thread (the GUI thread adds,
// starts, pauses and polls while a stop thread stops and removes). Tasks end
// on their own worker threads, which then start the next ones.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ConvertTask.h"

namespace kovrane {

class TaskQueue {
public:
    TaskQueue();
    // Stops every task and waits for them.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Appends a task; a running queue starts it when a place is free.
    void add(std::shared_ptr<ConvertTask> task);
    // The task with the id, null when there is none (also after removeAll).
    std::shared_ptr<ConvertTask> find(int id) const;

    void start();
    void pause();
    // Cancels every task that has not ended; with wait, returns once every
    // task's worker thread has ended.
    void stop(bool wait);
    // stop(true), then forgets every task. Records of forgotten tasks stay
    // readable until this queue ends, for a window that still shows them.
    void removeAll();

    // True while the queue is idle or paused.
    bool canStart() const;
    // True while any task waits, runs or is paused.
    bool hasPending() const;

    void setMaxRunning(int count);
    // Processor cores of each running task: its codec threads, and the cores
    // all its threads are kept on (the least used ones when it starts); at
    // least one. From the core count on, tasks are not held to cores and the
    // codecs choose their thread counts.
    void setThreadBudget(int threads);
    int threadBudget() const;

private:
    // Starts waiting tasks while places are free. Called with mutex_ held.
    void schedule();
    // The threads_ cores that the running tasks use least. mutex_ held.
    std::vector<int> leastUsedCores() const;
    void taskEnded();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ConvertTask>> tasks_;
    std::vector<std::shared_ptr<ConvertTask>> removed_;
    bool running_ = false;
    bool paused_ = false;
    int maxRunning_ = 1;
    int threads_ = 0;         // codec threads per task; 0: as many as the codecs like
    std::vector<int> cores_;  // the cores this process may run on
};

}  // namespace kovrane
