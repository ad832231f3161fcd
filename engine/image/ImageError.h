// How the image library reports failures: internal code throws ImageFailure;
// every exported operation runs inside imageBoundary, which turns any
// exception into the thread's error object (GetTarvoException) and the
// operation's failure value, and clears that object on success.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "TarvoRuntime.h"

namespace medabri {

class ImageFailure : public std::runtime_error {
public:
    ImageFailure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

[[noreturn]] inline void fail(int code, const std::string& message) {
    throw ImageFailure(code, message);
}

// Records the exception being handled; call only inside a catch block.
void recordFailure(int line, const char* file);

template <class R, class Body>
R imageBoundary(R failValue, int line, const char* file, Body&& body) {
    try {
        R result = body();
        GetTarvoException()->Clear();
        return result;
    } catch (...) {
        recordFailure(line, file);
        return failValue;
    }
}

}  // namespace medabri

#define IMAGE_BOUNDARY(failValue, body) \
    medabri::imageBoundary((failValue), __LINE__, __FILE__, body)
