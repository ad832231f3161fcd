// The interface boundary of the engine libraries built over the shared
// pieces (player, video drivers, subtitle painter): no exception leaves it.
// An EngineError becomes the thread's error object with its code and
// reason, any other exception is recorded as the base library records it,
// and a call that succeeds clears the error object.
//
// Header only; the library that includes it links the base library
// (TarvoBased) for BaseException.h.
#pragma once

#include <utility>

#include "BaseException.h"
#include "EngineError.h"

namespace enginecommon {

template <class R, class Body>
R boundaryCall(R failValue, int line, const char* file, Body&& body) {
    try {
        R result = std::forward<Body>(body)();
        GetTarvoException()->Clear();
        return result;
    } catch (const EngineError& error) {
        GetTarvoException()->Set(error.code(), error.what(), line, file);
    } catch (...) {
        TarvoBased::recordCurrentException(line, file);
    }
    return failValue;
}

}  // namespace enginecommon

// Variadic, so that a body holding braced lists passes as one argument.
#define ENGINE_CALL(failValue, ...) \
    enginecommon::boundaryCall((failValue), __LINE__, __FILE__, __VA_ARGS__)
