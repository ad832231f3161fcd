/*
 * Holds what a task's stage threads tell each other: which output streams are ready or ended,
 * where damage was met, and why the task failed. Streams are added first; their producers then
 * fill in the parameters, and once all are ready these can be handed on together. A stage body
 * runs inside runStage, which turns its exceptions into a call of fail. The first failure is
 * recorded and then stops the task through the same path as a cancel: the control, the registered
 * handlers, and last the writer's queue.
 */
#include "TaskContext.h"

#include <algorithm>
#include <new>

#include "EngineLog.h"

namespace kovrane {

int OutputStreams::add(AVMediaType type, const AVStream* source) {
    const AVDictionaryEntry* language =
        source != nullptr ? av_dict_get(source->metadata, "language", nullptr, 0) : nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back(Slot{type, nullptr, {0, 1}, false, language ? language->value : "", {}});
    // Grows together with slots_, so that one index serves both.
    flags_.emplace_back();
    return static_cast<int>(slots_.size()) - 1;
}

void OutputStreams::setReady(int index, const AVCodecContext* encoder) {
    // The parameters are copied before the lock is taken, so a failed copy leaves the slot as it
    // was and not ready.
    enginecommon::CodecParametersPtr par(avcodec_parameters_alloc());
    if (!par || avcodec_parameters_from_context(par.get(), encoder) < 0) {
        throw std::bad_alloc();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[index].par = std::move(par);
    slots_[index].timeBase = encoder->time_base;
    slots_[index].ready = true;
}

void OutputStreams::setReady(int index, const AVCodecParameters* source, AVRational timeBase) {
    enginecommon::CodecParametersPtr par(avcodec_parameters_alloc());
    if (!par || avcodec_parameters_copy(par.get(), source) < 0) {
        throw std::bad_alloc();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[index].par = std::move(par);
    slots_[index].timeBase = timeBase;
    slots_[index].ready = true;
}

void OutputStreams::setCopied(int index, const AVStream* source) {
    setReady(index, source->codecpar, source->time_base);
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(source, AV_PKT_DATA_DISPLAYMATRIX, &size);
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a matrix both pointers are null, and the empty range leaves displayMatrix empty.
    slots_[index].displayMatrix.assign(matrix, matrix != nullptr ? matrix + size : matrix);
}

bool OutputStreams::allReady() const {
    return firstMissing() < 0;
}

int OutputStreams::firstMissing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].ready) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<OutputStreamParams> OutputStreams::params() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<OutputStreamParams> result;
    for (const Slot& slot : slots_) {
        result.push_back(
            OutputStreamParams{slot.par.get(), slot.timeBase, slot.language, slot.displayMatrix});
    }
    return result;
}

int TaskContext::onStop(std::function<void()> abort) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids count up from 1 and are not reused, so forgetting one handler cannot remove a later one.
    aborts_.emplace_back(++nextAbortId_, std::move(abort));
    return nextAbortId_;
}

void TaskContext::forgetStop(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    aborts_.erase(std::remove_if(aborts_.begin(), aborts_.end(),
                                 [id](const auto& entry) { return entry.first == id; }),
                  aborts_.end());
}

void TaskContext::fail(FailureKind kind, const std::string& reason, bool inDecoding) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // After the first failure, and after a stop without one (a cancel):
        // what fails then (an open or a read the stop interrupted) is the
        // stop's doing.
        if (kind_ != FailureKind::None || control.stopped()) {
            return;
        }
        kind_ = kind;
        reason_ = reason;
        inDecoding_ = inDecoding;
    }
    logLine(kLogError, std::string("Conversion failed (") + failureKindName(kind) + "): " + reason);
    // Called after the lock is released, since stopAll takes the same mutex, which is not
    // recursive. The failure is already recorded by then, so the errors that the stop sets off in
    // other stages cannot replace it.
    stopAll();
}

void TaskContext::endStream(int index) {
    if (outputs.ended(index)) {
        return;
    }
    // Set before the push, so that whoever takes the packetless entry from the queue already finds
    // the stream ended.
    outputs.setEnded(index);
    MuxPacket end{index, nullptr};
    // An aborted queue takes nothing: the writer is ending then too.
    muxQueue.push(end);
}

void TaskContext::stopAll() {
    // The control stops first: a stage woken by a handler below then finds the task stopped, and
    // what it reports to fail is ignored even after a cancel.
    control.stop();
    std::vector<std::pair<int, std::function<void()>>> aborts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The handlers run from a copy, outside the lock, so one of them may call back into this
        // object without a deadlock.
        aborts = aborts_;
    }
    for (auto& abort : aborts) {
        abort.second();
    }
    muxQueue.abort();
}

bool TaskContext::failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kind_ != FailureKind::None;
}

FailureKind TaskContext::failureKind() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kind_;
}

std::string TaskContext::failureReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

bool TaskContext::failedInDecoding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inDecoding_;
}

void TaskContext::noteDamage(const std::string& source, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After damage in one source at 12 s, the same source at 5 s moves the place to 5, while
    // another source at 1 s changes nothing. A time before the source's start is kept as 0.
    if (damage_.source.empty() || (damage_.source == source && seconds < damage_.seconds)) {
        damage_.source = source;
        damage_.seconds = std::max(0.0, seconds);
    }
}

DamagePlace TaskContext::damagePlace() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return damage_;
}

// Nothing thrown by the body gets past this, as an exception leaving a thread's function would end
// the whole process. The narrower types are caught before std::exception, which would otherwise
// take bad_alloc too and lose its own message.
void TaskContext::runStage(const char* name, const std::function<void()>& body) {
    try {
        body();
    } catch (const StopRequested&) {
    } catch (const StageError& e) {
        fail(e.kind(), e.what(), e.inDecoding());
    } catch (const std::bad_alloc&) {
        fail(FailureKind::Internal, std::string("Out of memory in the ") + name + " stage");
    } catch (const std::exception& e) {
        fail(FailureKind::Internal, std::string("The ") + name + " stage failed: " + e.what());
    } catch (...) {
        fail(FailureKind::Internal, std::string("The ") + name + " stage failed");
    }
}

}  // namespace kovrane
