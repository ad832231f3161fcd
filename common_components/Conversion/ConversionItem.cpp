#include "ConversionItem.h"

void ConversionItem::keepFinalInfo() {
    if (taskInfo == nullptr || keepsFinalInfo()) {
        return;
    }
    finalInfo.state.store(taskInfo->state.load());
    finalInfo.elapsed.store(taskInfo->elapsed.load());
    finalInfo.duration.store(taskInfo->duration.load());
    finalInfo.timeLeft.store(taskInfo->timeLeft.load());
    finalInfo.progress.store(taskInfo->progress.load());
    finalInfo.bytesWritten.store(taskInfo->bytesWritten.load());
    taskInfo = &finalInfo;
}

QString ConversionItem::timelineFilePath() const {
    if (!timelineFile) {
        return QString();
    }
    return QString::fromStdString(timelineFile->GetFileName());
}
