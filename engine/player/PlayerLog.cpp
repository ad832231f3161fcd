#include "PlayerLog.h"

#include "TarvoRuntime.h"

namespace lumeran {

void logLine(LogLevel level, const std::string& text) {
    try {
        GetTarvoLogger()->Write(level, "lumeran", text.c_str(), 0, 0);
    } catch (...) {
        // A log line is never worth a failure of the operation that wrote it.
    }
}

}  // namespace lumeran
