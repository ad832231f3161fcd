// Builds fontconfig's caches for the font folders of one configuration
// file, with a configuration object of its own (the process's current
// configuration is not touched). Blocking; one call at a time per thread,
// several threads may each build their own.
#pragma once

#include <string>

#include "EngineError.h"

namespace narvel {

// Reads the configuration at path (UTF-8) and builds its fonts, which
// writes every missing or outdated folder cache into the configuration's
// first writable cache folder. Throws enginecommon::EngineError with the
// error code of TarvoErrors.h it is reported under: ERR_NOT_FOUND when the
// file does not exist, ERR_BAD_FORMAT when fontconfig cannot read it,
// ERR_UNEXPECTED when the fonts cannot be built.
void buildFontCache(const std::string& path);

}  // namespace narvel
