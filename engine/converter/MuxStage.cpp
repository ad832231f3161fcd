/*
 * Drains a task's packet queue into the output target. run() holds packets back until the output
 * streams have their parameters, opens the target, writes the held packets in their order and
 * finishes the target once the queue ends. writeOut() records how far a stream has come as it
 * writes, and converted() turns those times into percent done. Target calls made through
 * blamingSource() can mark the source as damaged before the error goes on to the caller.
 */
#include "MuxStage.h"

#include <algorithm>

#include "EngineLog.h"

namespace kovrane {

namespace {

// Percent done stays below 100 until the task has been checked and named.
constexpr double kMaxProgressBeforeEnd = 99.9;
// How far a stream of a task read in file order may lag behind the furthest
// one and still be taken for being made: well past an encoder's look-ahead.
constexpr double kMaxLagSeconds = 10.0;
// A stream this close to the length its source declares is complete.
constexpr double kCompleteSlack = 0.5;

}  // namespace

MuxStage::MuxStage(TaskContext& task, OutputTarget& target, TaskProgress& progress,
                   std::string label, bool streamsApart, std::vector<double> declaredLengths)
    : task_(task),
      target_(target),
      progress_(progress),
      label_(std::move(label)),
      streamsApart_(streamsApart),
      ends_(task.outputs.size(), 0.0) {
    // Streams of other types get no entry in timed_, so they cannot hold the percentage back;
    // ends_ still has a slot for them, as it is indexed by output stream.
    for (int i = 0; i < task.outputs.size(); ++i) {
        const AVMediaType type = task.outputs.type(i);
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
            const std::size_t at = static_cast<std::size_t>(i);
            timed_.push_back({i, at < declaredLengths.size() ? declaredLengths[at] : 0.0});
        }
    }
}

void MuxStage::run() {
    std::vector<MuxPacket> early;
    bool opened = false;
    MuxPacket item;
    while (task_.muxQueue.pop(item)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        if (!opened) {
            // The header needs every stream's parameters; encoders give theirs
            // with their first packet.
            if (!task_.outputs.allReady()) {
                early.push_back(std::move(item));
                continue;
            }
            target_.open(task_.outputs.params());
            opened = true;
            for (MuxPacket& e : early) {
                writeOut(e);
            }
            early.clear();
        }
        writeOut(item);
    }
    // The loop can also end with a stop pending; without this check a halted task would go on to
    // finish its files as if complete.
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    // No popped packet found all the streams ready, an empty queue included.
    if (!opened) {
        const int missing = task_.outputs.firstMissing();
        if (missing >= 0) {
            // Nothing may be left of a stream whose decoding met damage.
            throw StageError(FailureKind::SourceEmpty,
                             std::string("The source gave no ") +
                                 av_get_media_type_string(task_.outputs.type(missing)) +
                                 " to convert in the chosen range",
                             task_.outputs.damaged(missing));
        }
        target_.open(task_.outputs.params());
        for (MuxPacket& e : early) {
            writeOut(e);
        }
    }
    blamingSource(written_, [&] { target_.finish(); });
    progress_.bytesWritten = target_.bytesWritten();
    logLine(kLogDebug, "Output of \"" + label_ + "\" written: " +
                           std::to_string(progress_.bytesWritten.load()) + " bytes");
}

void MuxStage::writeOut(MuxPacket& item) {
    if (!item.packet) {
        blamingSource(written_, [&] { target_.endStream(item.stream); });
        return;
    }
    AVPacket* p = item.packet.get();
    if (p->pts != AV_NOPTS_VALUE) {
        // With pts 90000, duration 3000 and time base 1/90000 the end is 93000/90000, about 1.033
        // s. The maximum is kept because pts need not rise from packet to packet.
        const double end = (p->pts + std::max<int64_t>(p->duration, 0)) * av_q2d(p->time_base);
        written_ = std::max(written_, end);
        if (item.stream >= 0 && static_cast<std::size_t>(item.stream) < ends_.size()) {
            ends_[item.stream] = std::max(ends_[item.stream], end);
        }
    }
    // Read before the write, which moves the packet out of item: p is not to be used after it.
    const int64_t time = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    const double at = time != AV_NOPTS_VALUE ? time * av_q2d(p->time_base) : written_;
    blamingSource(at, [&] { target_.write(item.stream, std::move(item.packet)); });
    progress_.bytesWritten = target_.bytesWritten();
    const double expected = progress_.duration;
    if (expected > 0) {
        // With 200 s expected, 50 s converted gives 25, and 200 s gives 100, held at 99.9.
        progress_.progress = std::min(kMaxProgressBeforeEnd, 100.0 * converted() / expected);
    }
}

void MuxStage::blamingSource(double at, const std::function<void()>& write) {
    try {
        write();
    } catch (const StageError& e) {
        if (e.inDecoding()) {
            // Output time is counted from the range's start, so that is added: 5 s into a range
            // from 60 s is noted as 65 s.
            task_.noteDamage(label_, at + task_.timing.rangeStart);
        }
        throw;
    }
}

double MuxStage::converted() const {
    if (timed_.empty()) {
        return written_;
    }
    double furthest = 0;
    for (const Timed& t : timed_) {
        furthest = std::max(furthest, ends_[t.index]);
    }
    double slowest = furthest;
    for (const Timed& t : timed_) {
        if (task_.outputs.ended(t.index)) {
            continue;
        }
        const double end = ends_[t.index];
        // With 60 s declared, an end of 59.5 s is complete. With the furthest stream at 30 s, one
        // at 19 s has stopped, while one at 20 s lags by exactly 10 and still counts.
        const bool complete = t.declared > 0 && end >= t.declared - kCompleteSlack;
        const bool stopped = !streamsApart_ && furthest - end > kMaxLagSeconds;
        if (!complete && !stopped) {
            slowest = std::min(slowest, end);
        }
    }
    return slowest;
}

}  // namespace kovrane
