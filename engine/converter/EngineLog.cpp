#include "EngineLog.h"

#include "TarvoRuntime.h"

namespace kovrane {

namespace {
constexpr long kDamageLinesInFull = 20;
constexpr long kDamageLineEvery = 100;
}  // namespace

void logLine(LogLevel level, const std::string& text) {
    GetTarvoLogger()->Write(level, "kovrane", text.c_str(), 0, 0);
}

void logDamage(const char* where, const std::string& text, long count) {
    if (count <= kDamageLinesInFull || count % kDamageLineEvery == 0) {
        logLine(kLogWarning, std::string("Damaged source (") + where + ", #" +
                                 std::to_string(count) + "): " + text);
    }
}

}  // namespace kovrane
