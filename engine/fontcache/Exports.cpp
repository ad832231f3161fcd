// The function libnarvel.so exports (AVBased/fontcache.h).
#include <exception>
#include <new>

#include "AVBased/fontcache.h"
#include "FontCacheBuilder.h"
#include "TarvoErrors.h"

// Every exception is caught here and becomes a code and message in the error object plus a false
// result. The path becomes a std::string inside the try, so running out of memory there is
// reported too.
bool UpdateFontCache(const char* fontsConfPath) {
    ITarvoException* error = GetTarvoException();
    try {
        if (fontsConfPath == nullptr) {
            error->Set(ERR_BAD_POINTER, "Bad pointer", __LINE__, __FILE__);
            return false;
        }
        narvel::buildFontCache(fontsConfPath);
        error->Clear();
        return true;
    } catch (const enginecommon::EngineError& failure) {
        error->Set(failure.code(), failure.what(), __LINE__, __FILE__);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base of std::bad_alloc,
        // which would otherwise report ERR_STD_EXCEPTION.
        error->Set(ERR_NO_MEMORY, "No enough memory", __LINE__, __FILE__);
    } catch (const std::exception& failure) {
        error->Set(ERR_STD_EXCEPTION, failure.what(), __LINE__, __FILE__);
    } catch (...) {
        error->Set(ERR_UNEXPECTED, "Unknown exception", __LINE__, __FILE__);
    }
    return false;
}
