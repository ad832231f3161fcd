// The font-cache update of libnarvel.so, which the program loads at run time
// (dlopen of FONTCACHE_LIBRARY, dlsym of FONTCACHE_FUNCTION) before it shows
// subtitles; its absence is tolerated.
#pragma once

#include "TarvoRuntime.h"

namespace AVBased {

constexpr const char* FONTCACHE_LIBRARY = "libnarvel.so";
constexpr const char* FONTCACHE_FUNCTION = "UpdateFontCache";

}  // namespace AVBased

// Builds the font cache of the fontconfig file at fontsConfPath (UTF-8).
// Blocks until done; may run on any thread, one call at a time. False on
// failure, with the calling thread's error object set.
TARVO_EXPORT bool UpdateFontCache(const char* fontsConfPath);
typedef bool (*UpdateFontCacheFunc)(const char* fontsConfPath);
