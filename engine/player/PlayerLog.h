// The player's lines in the media libraries' log ("App.log", through
// GetTarvoLogger). Any thread; never throws.
#pragma once

#include <string>

namespace lumeran {

enum LogLevel { kLogDebug = 1, kLogInfo = 2, kLogWarning = 3, kLogError = 4 };

void logLine(LogLevel level, const std::string& text);

}  // namespace lumeran
