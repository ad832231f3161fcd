// Failures inside the profile libraries and their hand-over at interface
// boundaries.
//
// Inner code throws ProfileError (code, message, place). Every interface
// operation runs its body through profileBoundary, which lets nothing escape:
// on success the calling thread's error object is cleared, on failure it
// describes the failure and the operation's failure value is returned.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "TarvoRuntime.h"

namespace presvik {

struct ProfileError {
    int code;
    std::string message;
    int line;
    const char* file;
};

#define PRESVIK_FAIL(code, message)           \
    throw ::presvik::ProfileError {           \
        (code), (message), __LINE__, __FILE__ \
    }

// Records the exception being handled in the thread's error object. Call only
// inside a catch block.
inline void recordCurrentFailure(int line, const char* file) {
    ITarvoException* error = GetTarvoException();
    try {
        throw;
    } catch (const ProfileError& e) {
        error->Set(e.code, e.message.c_str(), e.line, e.file);
    } catch (const std::bad_alloc&) {
        error->Set(ERR_NO_MEMORY, "No enough memory", line, file);
    } catch (const std::exception& e) {
        error->Set(ERR_STD_EXCEPTION, e.what(), line, file);
    } catch (...) {
        error->Set(ERR_UNEXPECTED, "Unknown exception", line, file);
    }
}

template <class R, class Body>
R profileBoundary(R failValue, int line, const char* file, Body&& body) {
    try {
        R result = body();
        GetTarvoException()->Clear();
        return result;
    } catch (...) {
        recordCurrentFailure(line, file);
        return failValue;
    }
}

// Variadic so that commas inside the body need no parentheses.
#define PRESVIK_BOUNDARY(failValue, ...) \
    ::presvik::profileBoundary((failValue), __LINE__, __FILE__, __VA_ARGS__)

}  // namespace presvik
