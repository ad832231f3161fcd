/*
 * Writes the module's log lines under the name "stelvor".
 */
#include "AvmLog.h"

#include "LibraryLog.h"

namespace stelvor {

void logLine(LogLevel level, const std::string& text) {
    enginecommon::writeLog("stelvor", level, text);
}

}  // namespace stelvor
