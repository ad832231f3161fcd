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
                   std::string label, bool streamsApart)
    : task_(task),
      target_(target),
      progress_(progress),
      label_(std::move(label)),
      streamsApart_(streamsApart) {}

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
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    if (!opened) {
        const int missing = task_.outputs.firstMissing();
        if (missing >= 0) {
            throw StageError(FailureKind::SourceEmpty,
                             std::string("The source gave no ") +
                                 av_get_media_type_string(task_.outputs.type(missing)) +
                                 " to convert in the chosen range");
        }
        target_.open(task_.outputs.params());
        for (MuxPacket& e : early) {
            writeOut(e);
        }
    }
    target_.finish();
    progress_.bytesWritten = target_.bytesWritten();
    logLine(kLogDebug, "Output of \"" + label_ + "\" written: " +
                           std::to_string(progress_.bytesWritten.load()) + " bytes");
}

void MuxStage::writeOut(MuxPacket& item) {
    AVPacket* p = item.packet.get();
    if (p->pts != AV_NOPTS_VALUE) {
        const double end = (p->pts + std::max<int64_t>(p->duration, 0)) * av_q2d(p->time_base);
        written_ = std::max(written_, end);
        if (item.stream >= 0) {
            if (ends_.size() <= static_cast<std::size_t>(item.stream)) {
                ends_.resize(item.stream + 1, 0.0);
            }
            ends_[item.stream] = std::max(ends_[item.stream], end);
        }
    }
    target_.write(item.stream, std::move(item.packet));
    progress_.bytesWritten = target_.bytesWritten();
    const double expected = progress_.duration;
    if (expected > 0) {
        progress_.progress = std::min(kMaxProgressBeforeEnd, 100.0 * converted() / expected);
    }
}

double MuxStage::converted() const {
    double furthest = -1;
    for (int i = 0; i < task_.outputs.size(); ++i) {
        const AVMediaType type = task_.outputs.type(i);
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
            furthest = std::max(furthest, static_cast<std::size_t>(i) < ends_.size() ? ends_[i] : 0.0);
        }
    }
    if (furthest < 0) {
        return written_;
    }
    double slowest = furthest;
    for (int i = 0; i < task_.outputs.size(); ++i) {
        const AVMediaType type = task_.outputs.type(i);
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || task_.outputs.ended(i)) {
            continue;
        }
        const double end = static_cast<std::size_t>(i) < ends_.size() ? ends_[i] : 0.0;
        const double declared = task_.outputs.declaredLength(i);
        const bool complete = declared > 0 && end >= declared - kCompleteSlack;
        const bool stopped = !streamsApart_ && furthest - end > kMaxLagSeconds;
        if (!complete && !stopped) {
            slowest = std::min(slowest, end);
        }
    }
    return slowest;
}

}  // namespace kovrane
