// The error conventions of the profile library's code.
//
// PROFILE_PASS_BASE runs a body that reports by throwing: a CBaseException
// passes unchanged, a standard-library exception becomes ERR_STD_EXCEPTION
// with its text, anything else ERR_UNEXPECTED "Unexpected error".
// PROFILE_RECORD runs a body at a boundary: whatever it throws is recorded in
// the calling thread's error object (see BaseException.h) and the given
// failure value is returned.
#pragma once

#include <exception>
#include <utility>

#include "BaseException.h"

namespace ProfileErrors {

template <class Body>
auto passBase(int line, const char* file, Body&& body) -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (const CBaseException&) {
        throw;
    } catch (const std::exception& e) {
        throw CBaseException(ERR_STD_EXCEPTION, e.what(), line, file);
    } catch (...) {
        throw CBaseException(ERR_UNEXPECTED, "Unexpected error", line, file);
    }
}

// Throws a copy of the calling thread's error object after a failed
// interface call, or ERR_UNEXPECTED with text when it holds no error.
[[noreturn]] inline void throwThreadError(const char* text, int line, const char* file) {
    TarvoBased::throwLastError(text, line, file);
}

}  // namespace ProfileErrors

// Variadic so that commas inside a body need no parentheses.
#define PROFILE_PASS_BASE(...) ProfileErrors::passBase(__LINE__, __FILE__, __VA_ARGS__)
#define PROFILE_RECORD(failValue, ...) \
    TarvoBased::boundary((failValue), __LINE__, __FILE__, __VA_ARGS__)
#define PROFILE_RECORD_VOID(...) TarvoBased::boundaryVoid(__LINE__, __FILE__, __VA_ARGS__)
#define PROFILE_THROW_THREAD_ERROR(text) ProfileErrors::throwThreadError((text), __LINE__, __FILE__)
