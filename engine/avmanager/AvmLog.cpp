#include "AvmLog.h"

#include "TarvoRuntime.h"

namespace stelvor {

void logLine(LogLevel level, const std::string& text) {
    try {
        GetTarvoLogger()->Write(level, "stelvor", text.c_str(), 0, 0);
    } catch (...) {
        // A log line is never worth a failure of the operation that wrote it.
    }
}

}  // namespace stelvor
