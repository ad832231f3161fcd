// The editor's trim arithmetic: trim points travel as milliseconds of the
// source (an end of -1 runs to the end) and are held by the trim bar as
// ratios of the task (0 its start, 1 its end). Also the texts of times.
// Pure functions; any thread.
#pragma once

#include <QString>
#include <cstdint>

namespace TrimTimes {

// The end the main window stores for "to the end".
constexpr int64_t kToTheEnd = -1;
// An end ratio this close to 1 means "to the end".
constexpr double kEndTolerance = 0.0001;

// The ratio of a source time ms in a task that starts at startOffset
// seconds of the source and lasts duration seconds.
double RatioOfSourceMs(double ms, double startOffset, double duration);
// The whole milliseconds of the source at a ratio of the task.
int64_t SourceMsOfRatio(double ratio, double startOffset, double duration);
// The end as the main window stores it: kToTheEnd at ratio 1.
int64_t EndMsOfRatio(double endRatio, double startOffset, double duration);

// "hh:mm:ss:zzz" of ms (integer arithmetic).
QString ClockText(int64_t ms);
// "hh:mm:ss" of whole seconds.
QString SecondsText(int64_t seconds);
// The milliseconds of a "hh:mm:ss:zzz" text; false when it is no such time.
bool ParseClockText(const QString& text, int64_t& ms);

// The seconds from trimStartMs to trimEndMs, or with kToTheEnd to the end of
// a task that starts at startOffset seconds and lasts duration seconds; 0
// for a trim whose end lies before its start.
double TrimmedLengthSeconds(int64_t trimStartMs, int64_t trimEndMs, double startOffset,
                            double duration);

// The trimmed length the task list shows ("hh:mm:ss" as the list shows every length): from trimStartMs to
// trimEndMs, or with kToTheEnd to the task's end (start offset and duration
// in seconds). A trim whose end lies before its start has length 0.
QString TrimmedLengthText(int64_t trimStartMs, int64_t trimEndMs, double startOffset,
                          double duration);

}  // namespace TrimTimes
