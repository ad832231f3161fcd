#include "ConversionProgress.h"

#include <algorithm>

#include "ConversionItem.h"

ConversionTotals sumConversionProgress(const QList<ConversionItem*>& rows) {
    ConversionTotals totals;
    double totalWork = 0.0;
    double workDone = 0.0;
    double speedSum = 0.0;
    int speedCount = 0;
    double timeLeftSumMs = 0.0;
    double progressSum = 0.0;
    for (const ConversionItem* row : rows) {
        const AVBased::ConvertTaskInfo* info = row != nullptr ? row->taskInfo : nullptr;
        if (info == nullptr) {
            continue;
        }
        const int state = info->state.load();
        if (state == AVBased::CONVERT_TASK_CANCELLED || state == AVBased::CONVERT_TASK_ERROR) {
            continue;
        }
        ++totals.countedRows;
        totals.bytesWritten +=
            static_cast<quint64>(std::max<int64_t>(info->bytesWritten.load(), 0));
        const double elapsed = info->elapsed.load();
        const double progress = info->progress.load();
        const double duration = info->duration.load();
        if (elapsed == 0.0) {
            // Not started: only the length known when it was added counts.
            totalWork += row->duration;
        } else {
            const double done = progress * duration / 100.0;
            if (done != 0.0) {
                speedSum += done / elapsed;
                ++speedCount;
            }
            workDone += done;
            totalWork += duration;
        }
        timeLeftSumMs += info->timeLeft.load();
        progressSum += progress;
    }
    if (totals.countedRows > 0) {
        // Failed rows are out of the mean, so the bar can still reach the end.
        totals.progress = progressSum / totals.countedRows;
    }
    totals.speed = speedCount > 0 ? speedSum / speedCount : speedSum;
    if (totals.speed != 0.0 && workDone != 0.0) {
        totals.hasTimeLeft = true;
        totals.timeLeftSeconds =
            static_cast<unsigned int>(std::max((totalWork - workDone) / totals.speed, 0.0));
    } else if (timeLeftSumMs > 0.0) {
        totals.hasTimeLeft = true;
        totals.timeLeftSeconds = static_cast<unsigned int>(timeLeftSumMs * 0.001);
    }
    return totals;
}
