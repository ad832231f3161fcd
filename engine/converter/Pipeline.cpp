/*
 * Runs one conversion on a controller thread: execute() builds a single or a merge runner, sets it
 * up, lets its stages run, has the result verified and settles the outcome. The control calls come
 * from other threads and meet it through mutex_: a request made before the runner is published is
 * kept in a flag, a later one also goes straight to the runner. The waiters are released last,
 * once the final state stands.
 */
#include "Pipeline.h"

#include "EngineLog.h"
#include "MergeRun.h"
#include "TaskRun.h"

namespace kovrane {

Pipeline::Pipeline(ConvertJob job) : job_(std::move(job)) {}

Pipeline::~Pipeline() {
    // The controller thread works on this object's members, so it must have ended before they are
    // destroyed.
    cancel();
    if (controller_.joinable()) {
        controller_.join();
    }
}

void Pipeline::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) {
        return;
    }
    started_ = true;
    controller_ = std::thread([this] { execute(); });
}

void Pipeline::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A task that was not started has nothing to wait for, so the call returns at once instead of
    // blocking.
    ended_.wait(lock, [this] { return ended_flag_ || !started_; });
}

bool Pipeline::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return ended_flag_ || !started_; });
}

bool Pipeline::run() {
    start();
    wait();
    return progress_.state == kTaskFinished;
}

void Pipeline::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    pauseRequested_ = true;
    if (run_ && !ended_flag_) {
        run_->pause();
        int running = kTaskRunning;
        // Only a running task turns paused; another state stays as it is.
        progress_.state.compare_exchange_strong(running, kTaskPaused);
    }
}

void Pipeline::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    pauseRequested_ = false;
    if (run_ && !ended_flag_) {
        run_->resume();
        int paused = kTaskPaused;
        progress_.state.compare_exchange_strong(paused, kTaskRunning);
    }
}

void Pipeline::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_flag_) {
        return;
    }
    cancelRequested_ = true;
    if (run_) {
        run_->stop();
    }
    // No controller reports the end here, so the state is set at once; a later start() still meets
    // the request in execute().
    if (!started_) {
        progress_.state = kTaskCancelled;
    }
}

bool Pipeline::finished() const {
    return progress_.state == kTaskFinished;
}

FailureKind Pipeline::failureKind() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failureKind_;
}

std::string Pipeline::failureReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failureReason_;
}

std::vector<std::string> Pipeline::outputFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputFiles_;
}

std::string Pipeline::outputPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputPath_;
}

long Pipeline::damageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return damage_;
}

void Pipeline::execute() {
    std::unique_ptr<TaskRunner> run;
    if (job_.segments.empty()) {
        run = std::make_unique<TaskRun>(job_, progress_);
    } else {
        run = std::make_unique<MergeRun>(job_, progress_);
    }
    // Stays valid when run is moved, as the runner itself keeps its place, but not beyond
    // ending.reset().
    TaskContext& task = run->context();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An earlier cancel() found no run_ to stop; checking under the lock that also publishes
        // run_ leaves no gap in which a request is lost.
        if (cancelRequested_) {
            task.stopAll();
        }
        // A pause asked for before the task got going holds it at its start.
        progress_.state = kTaskRunning;
        if (pauseRequested_) {
            task.control.pause();
            progress_.state = kTaskPaused;
        }
        run_ = std::move(run);
    }
    task.control.startClock();
    logLine(kLogInfo, "Converting \"" + job_.inputPath + "\" to \"" + job_.outputPath + "\"");

    if (!task.control.stopped()) {
        task.runStage("set-up", [&] { run_->setup(); });
    }
    if (!task.control.stopped()) {
        run_->startStages();
        run_->waitStages();
    }
    // A failure outranks a cancel request, so a task that has failed reports its reason even when
    // it was cancelled too.
    const auto cancelledNow = [this, &task] {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelRequested_ && !task.failed();
    };
    if (!task.failed() && !cancelledNow()) {
        task.runStage("verification", [&] { run_->conclude(); });
    }

    // Asked again, as a cancel may arrive during verification; from here on the outcome is fixed
    // and a later request does not change it.
    const bool cancelled = cancelledNow();
    const double elapsed = task.control.elapsedSeconds();
    std::unique_ptr<TaskRunner> ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        damage_ = run_->damage();
        if (cancelled) {
            failureKind_ = FailureKind::Cancelled;
            failureReason_ = "Cancelled";
        } else if (task.failed()) {
            failureKind_ = task.failureKind();
            failureReason_ = task.failureReason();
            // What failed for want of what damage destroyed is told as the
            // damage it is, with where it begins.
            const DamagePlace damage = task.damagePlace();
            if (!damage.source.empty() &&
                damageCanCause(failureKind_, task.failedInDecoding())) {
                const StageError told =
                    sourceDamaged(damage.source, damage.seconds, failureReason_);
                failureKind_ = told.kind();
                failureReason_ = told.what();
            }
        } else {
            outputFiles_ = run_->outputFiles();
            outputPath_ = run_->outputPath();
        }
        // Taken out under the lock, so pause() and cancel() find no runner while it is destroyed
        // outside the lock.
        ending = std::move(run_);
    }
    // Ending the run removes every file that did not reach its final name.
    ending.reset();

    progress_.elapsed = elapsed;
    if (cancelled) {
        logLine(kLogInfo, "Conversion of \"" + job_.inputPath + "\" cancelled");
        progress_.state = kTaskCancelled;
    } else if (failureKind_ != FailureKind::None) {
        progress_.state = kTaskError;
    } else {
        progress_.progress = 100.0;
        progress_.timeLeft = 0;
        progress_.state = kTaskFinished;
    }
    {
        // Raised after the state is stored and the runner destroyed, so run() can read the outcome
        // as soon as wait() returns.
        std::lock_guard<std::mutex> lock(mutex_);
        ended_flag_ = true;
    }
    ended_.notify_all();
}

}  // namespace kovrane
