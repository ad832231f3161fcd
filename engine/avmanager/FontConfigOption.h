// The option "mkvFontConfigPath": the fontconfig file the subtitle
// renderers use. libass (through libavfilter's "subtitles" filter, in the
// converter's burn-in and in libCapsolen's subtitle painter) reads
// fontconfig's configuration from the file that FONTCONFIG_FILE names when
// a renderer starts, so the option sets that variable for every renderer
// the process starts afterwards.
//
// A file that does not exist is not handed on (fontconfig would then load
// no fonts at all): the renderers keep the system's configuration and the
// log says why. Call from the thread that sets the manager's options (the
// program sets them once at start-up).
#pragma once

#include <string>

namespace stelvor {

void applyFontConfig(const std::string& path);

}  // namespace stelvor
