// The converter's lines in the media libraries' log ("App.log", through
// GetTarvoLogger). Any thread.
#pragma once

#include <string>

namespace kovrane {

enum LogLevel { kLogDebug = 1, kLogInfo = 2, kLogWarning = 3, kLogError = 4 };

void logLine(LogLevel level, const std::string& text);

// Logs one occurrence of damage in the source: the first occurrences one by
// one, later ones sparsely, so a badly damaged file cannot flood the log.
// count: occurrences so far of this kind, this one included.
void logDamage(const char* where, const std::string& text, long count);

// Sends FFmpeg's own messages of warning level and above to the log instead
// of the standard error stream; quieter ones are dropped. Process-wide: the
// converter library calls it once when it starts.
void routeFfmpegLog();

// The errors demuxers told FFmpeg's log on the calling thread so far, once
// routeFfmpegLog routes it: a demuxer that finds damaged data and skips it
// to go on (a Matroska element that overruns its cluster) tells it there
// alone. A reader compares the count before and after a read.
long demuxerErrorsOfThisThread();

}  // namespace kovrane
