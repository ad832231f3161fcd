// The player's lines in the media libraries' log ("App.log"). Any thread;
// never throws.
#pragma once

#include <string>

#include "LibraryLog.h"

namespace lumeran {

enum LogLevel { kLogDebug = 1, kLogInfo = 2, kLogWarning = 3, kLogError = 4 };

inline void logLine(LogLevel level, const std::string& text) {
    enginecommon::writeLog("lumeran", level, text);
}

}  // namespace lumeran
