// The AV manager's interface boundaries: the success and argument rules, and
// around the engine's shared pieces an EngineError (effect registry,
// timeline model) becomes a CBaseException with its code and reason, which
// TARVO_BOUNDARY then records in the thread's error object.
#pragma once

#include <utility>

#include "BaseException.h"
#include "EngineError.h"

namespace stelvor {

// The convention of every successful boundary call.
inline void succeeded() {
    GetTarvoException()->Clear();
}

// ERR_BAD_POINTER for a null argument.
inline void requirePointer(const void* pointer) {
    if (pointer == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
}

// Runs body, turning an EngineError into a CBaseException.
template <class Body>
auto engineCall(int line, const char* file, Body&& body) -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (const enginecommon::EngineError& error) {
        throw CBaseException(error.code(), error.what(), line, file);
    }
}

}  // namespace stelvor

// TARVO_BOUNDARY for bodies that use the engine's shared pieces.
// Variadic, so that a body holding braced lists passes as one argument.
#define ENGINE_BOUNDARY(failValue, ...)                   \
    TarvoBased::boundary((failValue), __LINE__, __FILE__, \
                         [&] { return stelvor::engineCall(__LINE__, __FILE__, __VA_ARGS__); })
