/*
 * Registers, once per process, a handler that passes libbluray's messages on to the runtime's log,
 * with the debug mask set to the critical ones.
 */
#include "BlurayHandles.h"

#include <cstring>
#include <mutex>
#include <string>

#include "TarvoRuntime.h"

extern "C" {
#include <libbluray/log_control.h>
}

namespace enginebluray {
namespace {

constexpr int kLogWarning = 3;

void toLog(const char* message) {
    std::string text = message != nullptr ? message : "";
    // Trailing line breaks are dropped, and a message with nothing else is not logged.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!text.empty()) {
        GetTarvoLogger()->Write(kLogWarning, "libbluray", text.c_str(), 0, 0);
    }
}

}  // namespace

void routeBlurayLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        bd_set_debug_handler(toLog);
        bd_set_debug_mask(DBG_CRIT);
    });
}

}  // namespace enginebluray
