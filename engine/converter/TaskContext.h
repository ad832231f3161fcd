// What the stage threads of one task share: pause/stop, the first failure,
// the queue into the writer, the output streams' parameters and the task's
// time range. Created by the Pipeline before any stage thread starts; every
// member may be used from any of the task's threads.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "AvHandles.h"
#include "ConvertFailure.h"
#include "RunControl.h"
#include "StageQueue.h"
#include "Writer.h"

namespace kovrane {

// A packet on its way to the writer; packet->time_base is set. No packet:
// the stream's last one has gone before (TaskContext::endStream).
struct MuxPacket {
    int stream = -1;
    enginecommon::PacketPtr packet;
};

// Thrown inside a stage to unwind it when the task stops (cancel or another
// stage's failure); not a failure of its own.
struct StopRequested {};

// Times in seconds relative to the source's first timestamp.
struct TaskTiming {
    double inputOffset = 0;  // the source's first timestamp, absolute
    double rangeStart = 0;   // the output's time zero
    double rangeEnd = std::numeric_limits<double>::infinity();
    double expectedDuration = 0;  // 0: unknown
};

// Parameters of the output streams; encoders fill theirs when they open.
class OutputStreams {
public:
    // Before the stage threads start. Returns the output stream index. The
    // output stream takes source's language tag, if it has one.
    int add(AVMediaType type, const AVStream* source = nullptr);
    // The stream's parameters from an open encoder, or copied from the source.
    void setReady(int index, const AVCodecContext* encoder);
    void setReady(int index, const AVCodecParameters* source, AVRational timeBase);
    // A stream copied from source: its parameters, time base and the turn
    // its display matrix asks for, which the copy keeps.
    void setCopied(int index, const AVStream* source);

    // The stream's producer has handed over its last packet (some may still
    // wait in the writer queue). Producers call TaskContext::endStream.
    void setEnded(int index) { flags_[index].ended = true; }
    bool ended(int index) const { return flags_[index].ended; }
    // Decoding the stream's source met damage.
    void setDamaged(int index) { flags_[index].damaged = true; }
    bool damaged(int index) const { return flags_[index].damaged; }

    int size() const { return static_cast<int>(slots_.size()); }
    AVMediaType type(int index) const { return slots_[index].type; }
    bool allReady() const;
    // Index of the first stream that is not ready, -1 when all are.
    int firstMissing() const;
    // Valid while this object lives; call once allReady().
    std::vector<OutputStreamParams> params() const;

private:
    struct Slot {
        AVMediaType type;
        enginecommon::CodecParametersPtr par;
        AVRational timeBase{0, 1};
        bool ready = false;
        std::string language;
        std::vector<uint8_t> displayMatrix;  // a copy's; empty: none
    };
    // What the stages tell of a stream while they run: the writer reads it
    // with every packet, so without the lock.
    struct Flags {
        std::atomic<bool> ended{false};
        std::atomic<bool> damaged{false};
    };
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::deque<Flags> flags_;  // by stream, as slots_; a deque never moves them
};

// Where a task's source was found damaged: the source and the seconds into
// it (from its first timestamp). source is "" when no damage was met.
struct DamagePlace {
    std::string source;
    double seconds = 0;
};

class TaskContext {
public:
    explicit TaskContext(std::size_t muxQueueCapacity) : muxQueue(muxQueueCapacity, 0) {}

    RunControl control;
    StageQueue<MuxPacket> muxQueue;
    OutputStreams outputs;
    TaskTiming timing;

    // The producer of output stream index has handed over its last packet:
    // outputs.ended from now on, and the writer is told so in the queue,
    // behind that packet. Once per stream counts; called before the
    // producer's producerDone.
    void endStream(int index);

    // Before the stage threads start: how to wake a stage blocked on a queue.
    // Answers the handler's id: an object that registers one forgets it
    // (forgetStop) when it is destroyed, so that a stop never reaches it
    // after it is gone (a stage whose set-up threw, for one).
    int onStop(std::function<void()> abort);
    void forgetStop(int id);

    // Records the first failure and stops every stage. Later calls, and
    // calls once the stages were stopped without a failure (a cancel), are
    // ignored. inDecoding as StageError's.
    void fail(FailureKind kind, const std::string& reason, bool inDecoding = false);
    // Stops every stage without a failure (cancel).
    void stopAll();
    bool failed() const;
    FailureKind failureKind() const;
    std::string failureReason() const;
    // The failure arose in decoding the source (StageError::inDecoding).
    bool failedInDecoding() const;

    // Damage a stage met in source at seconds into it. The earliest of one
    // source is kept; of several sources, the first one's.
    void noteDamage(const std::string& source, double seconds);
    DamagePlace damagePlace() const;

    // Runs a stage body: StageError and other exceptions become the task's
    // failure, StopRequested ends the body quietly.
    void runStage(const char* name, const std::function<void()>& body);

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::function<void()>>> aborts_;
    int nextAbortId_ = 0;
    FailureKind kind_ = FailureKind::None;
    std::string reason_;
    bool inDecoding_ = false;
    DamagePlace damage_;
};

}  // namespace kovrane
