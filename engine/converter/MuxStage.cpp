#include "MuxStage.h"

#include <algorithm>

#include "EngineLog.h"

namespace kovrane {

namespace {

// Percent done stays below 100 until the task has been checked and named.
constexpr double kMaxProgressBeforeEnd = 99.9;

}  // namespace

MuxStage::MuxStage(TaskContext& task, OutputTarget& target, TaskProgress& progress,
                   std::string label)
    : task_(task), target_(target), progress_(progress), label_(std::move(label)) {}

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
        written_ =
            std::max(written_, (p->pts + std::max<int64_t>(p->duration, 0)) * av_q2d(p->time_base));
    }
    target_.write(item.stream, std::move(item.packet));
    progress_.bytesWritten = target_.bytesWritten();
    const double expected = progress_.duration;
    if (expected > 0) {
        progress_.progress = std::min(kMaxProgressBeforeEnd, 100.0 * written_ / expected);
    }
}

}  // namespace kovrane
