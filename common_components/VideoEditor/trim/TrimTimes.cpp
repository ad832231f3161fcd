/*
 * Converts between milliseconds of the source and ratios of the task, and between milliseconds and
 * clock texts. The two ratio functions undo each other up to truncation. The trimmed length works
 * on the same source times and start offset.
 */
#include "TrimTimes.h"

#include <QTime>
#include <cmath>

#include "TaskItem.h"

namespace TrimTimes {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;

}  // namespace

double RatioOfSourceMs(double ms, double startOffset, double duration) {
    // Written this way, the test also catches a NaN duration.
    if (!(duration > 0)) {
        return 0.0;
    }
    // With a start offset of 10 s and a duration of 40 s, 20000 ms gives 0.25. Times outside the
    // task give ratios outside 0 to 1.
    return (ms - startOffset * 1000.0) / (duration * 1000.0);
}

int64_t SourceMsOfRatio(double ratio, double startOffset, double duration) {
    return static_cast<int64_t>(std::trunc((ratio * duration + startOffset) * 1000.0));
}

int64_t EndMsOfRatio(double endRatio, double startOffset, double duration) {
    if (std::fabs(endRatio - 1.0) < kEndTolerance) {
        return kToTheEnd;
    }
    return SourceMsOfRatio(endRatio, startOffset, duration);
}

QString ClockText(int64_t ms) {
    ms = std::max<int64_t>(ms, 0);
    // Hours are not wrapped at 24: 90061001 ms gives 25:01:01:001.
    return QString::asprintf("%02d:%02d:%02d:%03d", static_cast<int>(ms / kMsPerHour),
                             static_cast<int>(ms % kMsPerHour / kMsPerMinute),
                             static_cast<int>(ms % kMsPerMinute / kMsPerSecond),
                             static_cast<int>(ms % kMsPerSecond));
}

QString SecondsText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    return QString::asprintf("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                             static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
}

bool ParseClockText(const QString& text, int64_t& ms) {
    // QTime holds a time of day, so hours above 23 are refused; ms is then left unchanged.
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss:zzz"));
    if (!time.isValid()) {
        return false;
    }
    ms = time.hour() * kMsPerHour + time.minute() * kMsPerMinute + time.second() * kMsPerSecond +
         time.msec();
    return true;
}

double TrimmedLengthSeconds(int64_t trimStartMs, int64_t trimEndMs, double startOffset,
                            double duration) {
    // With offset 10 and duration 40, a start of 15000 ms leaves 35 s to the end.
    const double length = trimEndMs == kToTheEnd
                              ? duration - (trimStartMs / 1000.0 - startOffset)
                              : static_cast<double>(trimEndMs - trimStartMs) / 1000.0;
    return length > 0 ? length : 0.0;
}

QString TrimmedLengthText(int64_t trimStartMs, int64_t trimEndMs, double startOffset,
                          double duration) {
    return TaskItem::LengthText(TrimmedLengthSeconds(trimStartMs, trimEndMs, startOffset, duration));
}

}  // namespace TrimTimes
