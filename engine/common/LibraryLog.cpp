#include "LibraryLog.h"

#include "TarvoRuntime.h"

namespace enginecommon {

void writeLog(const char* library, int level, const std::string& text) {
    try {
        GetTarvoLogger()->Write(level, library, text.c_str(), 0, 0);
    } catch (...) {
        // Nothing to report it to.
    }
}

}  // namespace enginecommon
