/*
 * Reads a task's record through one pointer, which leads first to the converter's record and,
 * after keepFinalInfo, to the row's own copy; the readers need not know which. Text fields are
 * read only after the state says they are complete, and until then names fall back to those given
 * when the task was added.
 */
#include "ConversionItem.h"

#include <cstring>

void ConversionItem::keepFinalInfo() {
    // The second test keeps finalInfo from being copied onto itself.
    if (taskInfo == nullptr || keepsFinalInfo()) {
        return;
    }
    // State goes first: a text field is copied below only if this value already said it was
    // complete.
    finalInfo.state.store(taskInfo->state.load());
    finalInfo.elapsed.store(taskInfo->elapsed.load());
    finalInfo.duration.store(taskInfo->duration.load());
    finalInfo.timeLeft.store(taskInfo->timeLeft.load());
    finalInfo.progress.store(taskInfo->progress.load());
    finalInfo.bytesWritten.store(taskInfo->bytesWritten.load());
    if (finalInfo.state.load() == AVBased::CONVERT_TASK_FINISHED) {
        std::memcpy(finalInfo.outputPath, taskInfo->outputPath, sizeof finalInfo.outputPath);
        // Forces an end, so the copy is terminated even if the text filled the whole array.
        finalInfo.outputPath[sizeof finalInfo.outputPath - 1] = '\0';
    }
    if (finalInfo.state.load() == AVBased::CONVERT_TASK_ERROR) {
        finalInfo.failure.store(taskInfo->failure.load());
        std::memcpy(finalInfo.failureReason, taskInfo->failureReason,
                    sizeof finalInfo.failureReason);
        finalInfo.failureReason[sizeof finalInfo.failureReason - 1] = '\0';
    }
    // Comes last, since the loads above still need the converter's record.
    taskInfo = &finalInfo;
}

bool ConversionItem::failed() const {
    return taskInfo != nullptr && taskInfo->state.load() == AVBased::CONVERT_TASK_ERROR;
}

int ConversionItem::failure() const {
    // The failure fields are complete once the state says error.
    return failed() ? taskInfo->failure.load() : AVBased::CONVERT_FAILURE_NONE;
}

QString ConversionItem::failureDetail() const {
    if (!failed()) {
        return QString();
    }
    const char* reason = taskInfo->failureReason;
    // The length is bounded by the array, so a text without a terminator is not read past its end.
    return QString::fromUtf8(reason,
                             static_cast<int>(qstrnlen(reason, sizeof taskInfo->failureReason)));
}

QString ConversionItem::timelineFilePath() const {
    if (!timelineFile) {
        return QString();
    }
    return QString::fromStdString(timelineFile->GetFileName());
}

namespace {

// The path the record says the output was written under; "" before the
// task finished (the field is complete once the state says so).
QString writtenPath(const AVBased::ConvertTaskInfo* info) {
    if (info == nullptr || info->state.load() != AVBased::CONVERT_TASK_FINISHED) {
        return QString();
    }
    const char* path = info->outputPath;
    return QString::fromUtf8(path, static_cast<int>(qstrnlen(path, sizeof info->outputPath)));
}

}  // namespace

QString ConversionItem::outputPath() const {
    const QString written = writtenPath(taskInfo);
    return written.isEmpty() ? destination : written;
}

QString ConversionItem::shownName() const {
    const QString written = writtenPath(taskInfo);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text; "/out/a.mp4" gives
    // "a.mp4".
    return written.isEmpty() ? outputName : written.mid(written.lastIndexOf(QLatin1Char('/')) + 1);
}
