// CBaseException, the system's one exception class, and the three error
// conventions that tie it to the thread's error object (GetTarvoException):
//
//  1. Wrapping (TarvoBased::wrapForeign): code that reports by throwing turns a
//     std::exception into CBaseException(ERR_STD_EXCEPTION, what()) and
//     anything else, a CBaseException included, into ERR_UNEXPECTED
//     "Unexpected error".
//  2. Boundary (TARVO_BOUNDARY): operations answering bool, -1 or null let no
//     exception escape. A CBaseException is Assign-ed to the thread's error
//     object, a std::exception recorded as ERR_STD_EXCEPTION with its text,
//     anything else as ERR_UNEXPECTED "Unknown exception"; then the failure
//     value is returned.
//  3. Caller's rule (TARVO_THROW_LAST_ERROR): after a failed boundary call,
//     throw a copy of the error object, or ERR_UNEXPECTED with the caller's
//     own text when the object holds code 0.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "TarvoRuntime.h"

class CBaseException : public ITarvoException {
public:
    CBaseException();
    CBaseException(int code, const char* message, int line, const char* file);
    explicit CBaseException(const ITarvoException* from);
    CBaseException(const CBaseException& other);
    CBaseException& operator=(const CBaseException& other);
    ~CBaseException();

    int GetCode() const override;
    const char* GetMessage() const override;
    const char* GetSource(int* line) const override;
    void Set(int code, const char* message, int line, const char* file) override;
    void Clear() override;
    void Assign(const ITarvoException* other) override;

private:
    int code_ = 0;
    std::string message_;
    int line_ = 0;
    std::string file_;
};

// "" when the thread's error object holds code 0, otherwise
// "[!!! Exception Code: <code>\nMsg: <msg>\nFile: <file>\nLine: <line> !!!]".
std::string describe_last_exception();

#define TARVO_THROW(code, message) throw CBaseException((code), (message), __LINE__, __FILE__)

namespace TarvoBased {

// Records the exception being handled in the thread's error object as the
// boundary convention says. Call only inside a catch block.
void recordCurrentException(int line, const char* file);

// Runs body at an interface boundary: returns body's result, or failValue
// with the failure recorded in the thread's error object.
template <class R, class Body>
R boundary(R failValue, int line, const char* file, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        recordCurrentException(line, file);
        return failValue;
    }
}

// The same for a body without result; answers whether it succeeded.
template <class Body>
bool boundaryVoid(int line, const char* file, Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        recordCurrentException(line, file);
        return false;
    }
}

// Runs body and converts a foreign exception into CBaseException.
template <class Body>
auto wrapForeign(int line, const char* file, Body&& body) -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        throw CBaseException(ERR_STD_EXCEPTION, e.what(), line, file);
    } catch (...) {
        throw CBaseException(ERR_UNEXPECTED, "Unexpected error", line, file);
    }
}

// The caller's rule: throws a copy of the thread's error object, or
// ERR_UNEXPECTED with text when that object holds code 0.
[[noreturn]] void throwLastError(const char* text, int line, const char* file);

}  // namespace TarvoBased

#define TARVO_BOUNDARY(failValue, body) TarvoBased::boundary((failValue), __LINE__, __FILE__, body)
#define TARVO_BOUNDARY_VOID(body) TarvoBased::boundaryVoid(__LINE__, __FILE__, body)
#define TARVO_WRAP_FOREIGN(body) TarvoBased::wrapForeign(__LINE__, __FILE__, body)
#define TARVO_THROW_LAST_ERROR(text) TarvoBased::throwLastError((text), __LINE__, __FILE__)
