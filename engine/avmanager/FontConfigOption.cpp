/*
 * Checks a font configuration path and publishes it through the process environment. An empty or
 * unusable path leaves the variable as it stands, including a value set earlier.
 */
#include "FontConfigOption.h"

#include <sys/stat.h>

#include <cstdlib>

#include "AvmLog.h"

namespace stelvor {
namespace {

constexpr const char* kVariable = "FONTCONFIG_FILE";

}  // namespace

void applyFontConfig(const std::string& path) {
    if (path.empty()) {
        return;
    }
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        logLine(kLogWarning, "The font configuration \"" + path +
                                 "\" does not exist; subtitles use the system's fonts");
        return;
    }
    // With the same path already set, neither the environment nor the log is touched again.
    const char* now = std::getenv(kVariable);
    if (now != nullptr && path == now) {
        return;
    }
    ::setenv(kVariable, path.c_str(), 1);
    logLine(kLogInfo, "Subtitles use the fonts of \"" + path + "\"");
}

}  // namespace stelvor
