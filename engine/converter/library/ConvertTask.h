// One task of the converter's queue: what it was added with, its progress
// record, and its run. The run happens on a worker thread of the task's own,
// which the queue starts; the task plans its pipeline job only then, so a
// timeline file may be written after the task was added.
//
// Threads: the record (info()) may be read by any thread at any time without
// a lock. start(), pause(), resume(), cancel(), join() and the getters may be
// called from any thread; the worker thread updates the record.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AVBased/converter.h"
#include "ConvertFailure.h"
#include "JobPlan.h"
#include "ProfileSnapshot.h"

namespace kovrane {

class Pipeline;

enum class TaskSourceKind {
    MediaFile,   // a file path or source locator
    Timeline,    // a ".seix" edit timeline
    DiscTitle,   // a DVD title's locator (the disc with the title as movie)
    DiscCopy,    // a whole DVD copied as it is into a destination folder
    BlurayCopy,  // a whole Blu-ray disc copied as it is into a destination folder
};

struct TaskRequest {
    std::string source;  // UTF-8
    std::string destination;
    TaskSourceKind kind = TaskSourceKind::MediaFile;
    ProfileSnapshot profile;
    // The GPU work the AV manager's options asked for when the task was added.
    enginecommon::GpuChoice gpu;
    // The user's Overwrite rule: the files the output may replace
    // (ConvertJob::replaceable), those at its names when the task was added,
    // looked up on a thread of their own from then on (lookUpAside); not
    // valid without the rule.
    std::shared_future<ReplaceableFiles> replaceable;
};

// The files filesInPlace finds at destination, looked up on a thread of
// their own, so that the caller waits on no folder (one on a network share
// that no longer answers); the thread ends on its own, also when nobody
// waits for the answer any more.
std::shared_future<ReplaceableFiles> lookUpAside(const std::string& destination);

class ConvertTask {
public:
    ConvertTask(int id, TaskRequest request);
    // Cancels a run still going and waits for it.
    ~ConvertTask();
    ConvertTask(const ConvertTask&) = delete;
    ConvertTask& operator=(const ConvertTask&) = delete;

    int id() const { return id_; }
    AVBased::ConvertTaskInfo& info() { return info_; }
    // State of the record; ended() once it is 3, 4 or 5.
    int state() const { return info_.state.load(); }
    bool ended() const;

    // Before the task starts.
    void setRange(const TaskRange& range);

    // Starts the run on the task's worker thread with threads codec threads
    // (0: the codecs choose); cores (empty: any) are the processor cores every
    // thread of the run is kept on. onEnd runs on that thread when the task
    // has ended. Only the first call of a waiting task does anything; a task
    // whose cancel came first never starts. True when the run started.
    bool start(int threads, std::vector<int> cores, std::function<void()> onEnd);
    // The cores the run was given (empty: any).
    std::vector<int> cores() const;
    // A running task stops using the processor and keeps its place.
    void pause();
    void resume();
    // A waiting task ends at once, a running one as soon as its stages stop
    // (one still preparing its job, whatever the preparing met, once that
    // ends); either way in state 3 with no output left behind.
    void cancel();
    // Waits for the worker thread, if one ran.
    void join();

    // After the end: why the task failed ("" when it did not).
    std::string failureReason() const;
    // After a successful end: the files written.
    std::vector<std::string> outputFiles() const;

private:
    void run(int threads, const std::vector<int>& cores);
    // A disc copy instead of a pipeline: its progress counts megabytes as
    // the record's seconds of work.
    // A whole DVD (DiscCopy) or Blu-ray disc (BlurayCopy) copied.
    void runDiscCopy();
    ConvertJob plan(int threads) const;
    bool cancelRequested() const;
    void finish(int state, const std::string& reason, FailureKind kind = FailureKind::None);
    // finish() with the lock held; answers the end callback, which the
    // caller runs once it let the lock go.
    std::function<void()> finishLocked(int state, const std::string& reason, FailureKind kind);
    void mirror(const Pipeline& pipeline);

    const int id_;
    const TaskRequest request_;
    AVBased::ConvertTaskInfo info_;
    TaskRange range_;

    mutable std::mutex mutex_;
    std::thread worker_;
    std::function<void()> onEnd_;
    std::vector<int> cores_;
    Pipeline* pipeline_ = nullptr;  // while it runs; guarded by mutex_
    bool started_ = false;
    bool pauseRequested_ = false;
    bool cancelRequested_ = false;
    std::string failureReason_;
    std::vector<std::string> outputFiles_;
    std::string outputPath_;  // the name written under, once known
};

}  // namespace kovrane
