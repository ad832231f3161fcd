// One conversion task from start to finish:
//
//   reader thread ──▶ per transcoded stream: decode ─▶ filter ─▶ encode threads ─┐
//        └───────────── stream copies (remux) ─────────────────────────────────▶ writer thread
//
// The stages run on their own threads joined by small bounded queues, so
// reading and decoding overlap filtering and encoding; the codecs add their
// own frame/slice threads from the job's thread budget.
//
// Outcome: state 5 only when every stage ended cleanly, the source was read
// to the end of the range (a source whose data stops well before its declared
// duration fails as SourceTruncated), the files read back with the expected
// streams and length, and they were renamed to their final names. Anything
// else ends in state 4 (failure, with a reason in "App.log" and
// failureReason()) or 3 (cancelled), with no file under a final name.
//
// Threads: the control members (start, pause, resume, cancel, wait) may be
// called from any thread; progress() may be read at any time without a lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConvertFailure.h"
#include "ConvertJob.h"
#include "TaskProgress.h"

namespace kovrane {

class TaskRunner;

class Pipeline {
public:
    explicit Pipeline(ConvertJob job);
    // Cancels a running task and waits for its threads.
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Starts the task on its own threads and returns at once. Only the first
    // call does anything.
    void start();
    // Waits until the task has ended (state 3, 4 or 5).
    void wait();
    // Waits at most timeout; true once the task has ended (or never started).
    bool waitFor(std::chrono::milliseconds timeout);
    // start() and wait(); true when the task finished (state 5).
    bool run();

    // A paused task keeps its place and uses no CPU until resume().
    void pause();
    void resume();
    // Stops the task; it ends in state 3 and leaves no output.
    void cancel();

    const TaskProgress& progress() const { return progress_; }
    bool finished() const;

    // After the end: why the task failed (None when it did not).
    FailureKind failureKind() const;
    std::string failureReason() const;
    // After success: the files written, final names, in order.
    std::vector<std::string> outputFiles() const;
    // After success: the name the output was written under, the job's
    // output path or the free name taken when a file was there.
    std::string outputPath() const;
    // After the end: damaged packets and frames met in the source.
    long damageCount() const;

private:
    void execute();

    ConvertJob job_;
    TaskProgress progress_;
    std::unique_ptr<TaskRunner> run_;
    std::thread controller_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool started_ = false;
    bool ended_flag_ = false;
    bool cancelRequested_ = false;
    bool pauseRequested_ = false;
    FailureKind failureKind_ = FailureKind::None;
    std::string failureReason_;
    std::vector<std::string> outputFiles_;
    std::string outputPath_;
    long damage_ = 0;
};

}  // namespace kovrane
