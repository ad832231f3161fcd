#include "ConvertTask.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "ConvertFailure.h"
#include "DiscCopy.h"
#include "DvdCopy.h"
#include "EngineError.h"
#include "EngineLog.h"
#include "HiddenNames.h"
#include "Pipeline.h"
#include "SourceLocator.h"
#include "TarvoErrors.h"
#include "TimelinePlan.h"

namespace kovrane {

namespace {

constexpr auto kMirrorInterval = std::chrono::milliseconds(100);

AVBased::ConvertFailure publicFailure(FailureKind kind) {
    switch (kind) {
        case FailureKind::BadJob:
            return AVBased::CONVERT_FAILURE_BAD_JOB;
        case FailureKind::SourceUnreadable:
            return AVBased::CONVERT_FAILURE_SOURCE_UNREADABLE;
        case FailureKind::SourceTruncated:
            return AVBased::CONVERT_FAILURE_SOURCE_TRUNCATED;
        case FailureKind::SourceDamaged:
            return AVBased::CONVERT_FAILURE_SOURCE_DAMAGED;
        case FailureKind::NoStream:
            return AVBased::CONVERT_FAILURE_NO_STREAM;
        case FailureKind::EncoderMissing:
            return AVBased::CONVERT_FAILURE_ENCODER_MISSING;
        case FailureKind::CodecError:
            return AVBased::CONVERT_FAILURE_CODEC_ERROR;
        case FailureKind::FilterError:
            return AVBased::CONVERT_FAILURE_FILTER_ERROR;
        case FailureKind::DiskFull:
            return AVBased::CONVERT_FAILURE_DISK_FULL;
        case FailureKind::FileTooLarge:
            return AVBased::CONVERT_FAILURE_FILE_TOO_LARGE;
        case FailureKind::OutputError:
            return AVBased::CONVERT_FAILURE_OUTPUT_ERROR;
        case FailureKind::VerifyFailed:
            return AVBased::CONVERT_FAILURE_VERIFY_FAILED;
        case FailureKind::SplitImpossible:
            return AVBased::CONVERT_FAILURE_SPLIT_IMPOSSIBLE;
        case FailureKind::SourceEmpty:
            return AVBased::CONVERT_FAILURE_SOURCE_EMPTY;
        case FailureKind::DiscIncomplete:
            return AVBased::CONVERT_FAILURE_DISC_INCOMPLETE;
        default:
            return AVBased::CONVERT_FAILURE_INTERNAL;
    }
}

// Copies text into a record's field of size bytes, cut before a UTF-8
// character that would not fit whole.
void storeText(char* field, std::size_t size, const std::string& text) {
    const std::string cut = enginecommon::fitName(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

// The GPU encoders encode H.264 from 4:2:0 pictures, in place of libx264.
void useGpuEncoder(VideoSettings& video, const enginecommon::GpuChoice& gpu) {
    if (!gpu.encoder.empty() && video.encoder == "libx264" &&
        (video.pixelFormat.empty() || video.pixelFormat == "yuv420p")) {
        video.gpuEncoder = gpu.encoder;
        video.gpuEncoderDevice = gpu.encoding;
    }
}

void useGpu(ConvertJob& job, const enginecommon::GpuChoice& gpu) {
    job.gpuDecoding = gpu.decoding;
    useGpuEncoder(job.video, gpu);
    for (ExtraTrack& track : job.extraTracks) {
        if (track.kind == TrackKind::Video) {
            useGpuEncoder(track.video, gpu);
        }
    }
}

}  // namespace

std::shared_future<ReplaceableFiles> lookUpAside(const std::string& destination) {
    std::promise<ReplaceableFiles> promise;
    std::shared_future<ReplaceableFiles> answer = promise.get_future().share();
    std::thread([destination, promise = std::move(promise)]() mutable {
        try {
            promise.set_value(filesInPlace(destination));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }).detach();
    return answer;
}

ConvertTask::ConvertTask(int id, TaskRequest request) : id_(id), request_(std::move(request)) {}

ConvertTask::~ConvertTask() {
    cancel();
    join();
}

bool ConvertTask::ended() const {
    const int s = state();
    return s == AVBased::CONVERT_TASK_CANCELLED || s == AVBased::CONVERT_TASK_ERROR ||
           s == AVBased::CONVERT_TASK_FINISHED;
}

void ConvertTask::setRange(const TaskRange& range) {
    std::lock_guard<std::mutex> lock(mutex_);
    range_ = range;
}

bool ConvertTask::start(int threads, std::vector<int> cores, std::function<void()> onEnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A cancel that came first ended the task: it never starts.
    if (started_ || cancelRequested_ || ended()) {
        return false;
    }
    started_ = true;
    onEnd_ = std::move(onEnd);
    cores_ = std::move(cores);
    info_.state = pauseRequested_ ? AVBased::CONVERT_TASK_PAUSED : AVBased::CONVERT_TASK_RUNNING;
    worker_ = std::thread([this, threads, cores = cores_] { run(threads, cores); });
    return true;
}

std::vector<int> ConvertTask::cores() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cores_;
}

void ConvertTask::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    pauseRequested_ = true;
    if (pipeline_) {
        pipeline_->pause();
    }
    int running = AVBased::CONVERT_TASK_RUNNING;
    info_.state.compare_exchange_strong(running, AVBased::CONVERT_TASK_PAUSED);
}

void ConvertTask::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    pauseRequested_ = false;
    if (pipeline_) {
        pipeline_->resume();
    }
    int paused = AVBased::CONVERT_TASK_PAUSED;
    info_.state.compare_exchange_strong(paused, AVBased::CONVERT_TASK_RUNNING);
}

void ConvertTask::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended()) {
        return;
    }
    cancelRequested_ = true;
    if (pipeline_) {
        pipeline_->cancel();
    }
    // A task that has not started ends here, before the lock goes: the queue
    // never finds it waiting and cancelled. It has no end callback yet.
    if (!started_) {
        finishLocked(AVBased::CONVERT_TASK_CANCELLED, "", FailureKind::None);
    }
}

void ConvertTask::join() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        worker = std::move(worker_);
    }
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();  // onEnd let the task go on its own thread
        } else {
            worker.join();
        }
    }
}

bool ConvertTask::cancelRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelRequested_;
}

std::string ConvertTask::failureReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failureReason_;
}

std::vector<std::string> ConvertTask::outputFiles() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputFiles_;
}

ConvertJob ConvertTask::plan(int threads) const {
    TaskRange range;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        range = range_;
    }
    ConvertJob job;
    if (request_.kind == TaskSourceKind::Timeline) {
        job = planTimelineJob(request_.source, request_.destination, request_.profile, range,
                              threads);
    } else if (request_.kind == TaskSourceKind::DiscTitle) {
        job = planSourceJob(locateDiscTitle(request_.source), request_.destination,
                            request_.profile, range, threads);
    } else {
        job = planSourceJob(locateSource(request_.source), request_.destination, request_.profile,
                            range, threads);
    }
    useGpu(job, request_.gpu);
    if (request_.replaceable.valid()) {
        // Looked up since the task was added; a cancel ends the wait.
        while (request_.replaceable.wait_for(kMirrorInterval) != std::future_status::ready) {
            if (cancelRequested()) {
                throw StageError(FailureKind::BadJob, "Cancelled while the output's folder was "
                                                      "looked at");
            }
        }
        job.replaceable = request_.replaceable.get();
    }
    return job;
}

void ConvertTask::run(int threads, const std::vector<int>& cores) {
    if (!cores.empty()) {
        // Every thread of the run (stages, codecs, filters) starts from this
        // one and so stays on these cores: the task uses what it was given.
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int core : cores) {
            CPU_SET(core, &set);
        }
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
            logLine(kLogWarning, "Task " + std::to_string(id_) +
                                     ": cannot keep the conversion on its processor cores");
        }
    }
    logLine(kLogInfo, "Task " + std::to_string(id_) + ": \"" + request_.source + "\" to \"" +
                          request_.destination + "\" with the profile \"" + request_.profile.name +
                          "\"");
    if (request_.kind == TaskSourceKind::DiscCopy || request_.kind == TaskSourceKind::BlurayCopy) {
        runDiscCopy();
        return;
    }
    const enginecommon::GpuChoice& gpu = request_.gpu;
    if (gpu.any()) {
        logLine(kLogInfo,
                "Task " + std::to_string(id_) + ": GPU decoding " +
                    (gpu.decoding != enginecommon::GpuDevice::None
                         ? std::string("through ") + enginecommon::gpuDeviceName(gpu.decoding)
                         : std::string("off")) +
                    ", GPU encoding " + (gpu.encoder.empty() ? "off" : "with " + gpu.encoder));
    }
    ConvertJob job;
    // A task cancelled while its job was prepared ends cancelled, whatever
    // the preparing met.
    const auto failed = [this] {
        return cancelRequested() ? AVBased::CONVERT_TASK_CANCELLED : AVBased::CONVERT_TASK_ERROR;
    };
    try {
        job = plan(threads);
    } catch (const StageError& e) {
        finish(failed(), e.what(), e.kind());
        return;
    } catch (const std::bad_alloc&) {
        finish(failed(), "Out of memory while preparing the task");
        return;
    } catch (const std::exception& e) {
        finish(failed(), std::string("Cannot prepare the task: ") + e.what());
        return;
    }
    auto pipeline = std::make_unique<Pipeline>(std::move(job));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelRequested_) {
            pipeline.reset();
        } else {
            pipeline_ = pipeline.get();
            if (pauseRequested_) {
                pipeline->pause();
            }
            pipeline->start();
        }
    }
    if (!pipeline) {
        finish(AVBased::CONVERT_TASK_CANCELLED, "");
        return;
    }
    while (!pipeline->waitFor(kMirrorInterval)) {
        mirror(*pipeline);
    }
    mirror(*pipeline);
    const int endState = pipeline->progress().state.load();
    std::string reason = pipeline->failureReason();
    const FailureKind kind = pipeline->failureKind();
    const long damage = pipeline->damageCount();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pipeline_ = nullptr;
        outputFiles_ = pipeline->outputFiles();
        outputPath_ = pipeline->outputPath();
    }
    pipeline.reset();
    if (damage > 0 && endState == AVBased::CONVERT_TASK_FINISHED) {
        logLine(kLogWarning, "Task " + std::to_string(id_) + ": the source held " +
                                 std::to_string(damage) +
                                 " damaged packets or frames; the output was made without them");
    }
    finish(endState, endState == AVBased::CONVERT_TASK_ERROR ? reason : "", kind);
}

void ConvertTask::runDiscCopy() {
    const auto started = std::chrono::steady_clock::now();
    enginecommon::CopyControl control;
    control.progress = [&](int64_t done, int64_t total) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        info_.elapsed = elapsed;
        info_.duration = total / 1e6;
        info_.bytesWritten = done;
        info_.progress = total > 0 ? 100.0 * done / total : 0.0;
        info_.timeLeft = done > 0 ? elapsed * (total - done) / done * 1000.0 : 0.0;
    };
    control.stopped = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return cancelRequested_;
    };
    control.paused = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return pauseRequested_;
    };
    std::vector<std::string> files;
    try {
        files = request_.kind == TaskSourceKind::BlurayCopy
                    ? enginebluray::copyDisc(request_.source, request_.destination, control)
                    : enginedvd::copyDisc(request_.source, request_.destination, control);
    } catch (const std::exception& e) {
        const bool cancelled = cancelRequested();
        // A disc that is not whole, or not there, is the source's fault; a
        // destination inside the disc, or whose name the destination's file
        // system cannot take, cannot be copied into, and one that is taken
        // cannot be written.
        const auto* engine = dynamic_cast<const enginecommon::EngineError*>(&e);
        const FailureKind kind = !engine                             ? FailureKind::Internal
                                 : engine->code() == ERR_END_OF_DATA ? FailureKind::DiscIncomplete
                                 : engine->code() == ERR_NOT_FOUND   ? FailureKind::SourceUnreadable
                                 : engine->code() == ERR_BAD_PARAM   ? FailureKind::BadJob
                                 : engine->code() == ERR_DUPLICATED  ? FailureKind::OutputError
                                                                     : FailureKind::Internal;
        finish(cancelled ? AVBased::CONVERT_TASK_CANCELLED : AVBased::CONVERT_TASK_ERROR, e.what(),
               kind);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outputFiles_ = std::move(files);
        outputPath_ = request_.destination;
    }
    finish(AVBased::CONVERT_TASK_FINISHED, "");
}

void ConvertTask::mirror(const Pipeline& pipeline) {
    const TaskProgress& p = pipeline.progress();
    info_.elapsed = p.elapsed.load();
    info_.duration = p.duration.load();
    info_.timeLeft = p.timeLeft.load();
    info_.progress = p.progress.load();
    info_.bytesWritten = p.bytesWritten.load();
    const int s = p.state.load();
    if (s == AVBased::CONVERT_TASK_RUNNING || s == AVBased::CONVERT_TASK_PAUSED) {
        info_.state = s;
    }
}

void ConvertTask::finish(int state, const std::string& reason, FailureKind kind) {
    std::function<void()> onEnd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        onEnd = finishLocked(state, reason, kind);
    }
    if (onEnd) {
        onEnd();
    }
}

std::function<void()> ConvertTask::finishLocked(int state, const std::string& reason,
                                                FailureKind kind) {
    if (state == AVBased::CONVERT_TASK_ERROR) {
        failureReason_ = reason.empty() ? "The conversion failed" : reason;
        logLine(kLogError, "Task " + std::to_string(id_) + " failed: " + failureReason_);
        // Both before the state: a reader that sees the error sees why.
        info_.failure = publicFailure(kind);
        storeText(info_.failureReason, sizeof info_.failureReason, failureReason_);
    } else if (state == AVBased::CONVERT_TASK_CANCELLED) {
        logLine(kLogInfo, "Task " + std::to_string(id_) + " cancelled");
    } else {
        logLine(kLogInfo, "Task " + std::to_string(id_) + " finished");
    }
    if (state == AVBased::CONVERT_TASK_FINISHED) {
        info_.progress = 100.0;
        info_.timeLeft = 0.0;
        // Before the state, as the reason of a failure is.
        storeText(info_.outputPath, sizeof info_.outputPath, outputPath_);
    }
    info_.state = state;
    std::function<void()> onEnd;
    onEnd.swap(onEnd_);
    return onEnd;
}

}  // namespace kovrane
