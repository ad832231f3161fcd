/*
 * Adds the task records up into one batch total and, separately, estimates the time left from a
 * history of samples. The sum keeps nothing between calls, while the estimate depends on samples
 * that arrive in order of running time. It works in media seconds done and left, the measure that
 * doneMedia and remainingMedia carry.
 */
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
        const double elapsed = info->elapsed.load();
        const double duration = info->duration.load();
        // A task's length: the converter's once it knows it, else the one
        // known when the task was added.
        const double length = duration > 0.0 ? duration : row->duration;
        const double progress =
            state == AVBased::CONVERT_TASK_FINISHED ? 100.0 : info->progress.load();
        // At 40 percent of 200 s this is 80 s done, which leaves 120 s for remainingMedia. The
        // clamp keeps a stray percentage from counting as less than nothing or more than the whole
        // task.
        const double mediaDone = std::clamp(progress, 0.0, 100.0) * length / 100.0;
        totals.doneMedia += mediaDone;
        if (state == AVBased::CONVERT_TASK_CANCELLED || state == AVBased::CONVERT_TASK_ERROR) {
            if (state == AVBased::CONVERT_TASK_ERROR) {
                ++totals.failedRows;
            }
            continue;
        }
        ++totals.countedRows;
        totals.remainingMedia += std::max(length - mediaDone, 0.0);
        totals.bytesWritten +=
            static_cast<quint64>(std::max<int64_t>(info->bytesWritten.load(), 0));
        if (elapsed == 0.0) {
            // Not started: only the length known when it was added counts.
            totalWork += row->duration;
        } else {
            // Uses the converter's own duration: while that is still 0, done is 0 and the row
            // stays out of the mean speed.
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
    if (!rows.isEmpty()) {
        // Every row divides, also those left out above: cancelled and
        // failed tasks keep the bar below 100.
        totals.progress = progressSum / rows.size();
    }
    totals.converterTimeLeftMs = timeLeftSumMs;
    totals.speed = speedCount > 0 ? speedSum / speedCount : speedSum;
    if (totals.speed != 0.0 && workDone != 0.0) {
        totals.hasTimeLeft = true;
        // Work 600, done 150 and speed 3 give 150 s. The floor at 0 matters because converting a
        // negative double to unsigned is undefined.
        totals.timeLeftSeconds =
            static_cast<unsigned int>(std::max((totalWork - workDone) / totals.speed, 0.0));
    } else if (timeLeftSumMs > 0.0) {
        totals.hasTimeLeft = true;
        totals.timeLeftSeconds = static_cast<unsigned int>(timeLeftSumMs * 0.001);
    }
    return totals;
}

void TimeLeftEstimate::reset() {
    samples.clear();
}

// With samples at 0, 5 and 12 s, a new one at 30 s puts the window's start at 10 s: the sample at
// 0 goes, and the one at 5 stays as the first.
void TimeLeftEstimate::addSample(double runningSeconds, double doneMedia) {
    // A clock that went back would give a negative span, so the history starts over.
    if (!samples.isEmpty() && runningSeconds < samples.last().time) {
        samples.clear();
    }
    samples.append({runningSeconds, doneMedia});
    // Keep one sample at or before the window's start, so the pace spans
    // the whole window.
    while (samples.size() > 2 && samples.at(1).time <= runningSeconds - kWindowSeconds) {
        samples.removeFirst();
    }
}

double TimeLeftEstimate::secondsLeft(double remainingMedia) const {
    if (samples.size() < 2) {
        return -1.0;
    }
    const Sample& first = samples.first();
    const Sample& last = samples.last();
    const double span = last.time - first.time;
    // Two samples may carry the same time when the clock stands still; the test avoids dividing by
    // 0.
    const double pace = span > 0.0 ? (last.done - first.done) / span : 0.0;
    if (span < kMinimumSpan || pace <= 0.0) {
        return -1.0;
    }
    // From 100 done at 10 s to 160 done at 30 s the pace is 3, so 90 remaining take 30 s.
    return std::max(remainingMedia, 0.0) / pace;
}
