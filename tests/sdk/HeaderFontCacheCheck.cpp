// fontcache.h compiles on its own.
#include "AVBased/fontcache.h"

#include <type_traits>

// The program finds the function with dlsym and calls it through this type.
static_assert(std::is_same<decltype(&UpdateFontCache), UpdateFontCacheFunc>::value,
              "the function type matches its declaration");
