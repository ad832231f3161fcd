// The failure that the engine's shared pieces (effect registry, edit
// timeline model, picture filter) throw: an error code of TarvoErrors.h
// and a reason for the log. Each engine library turns it into its own way
// of reporting at its boundary (the thread's error object, a task failure).
#pragma once

#include <stdexcept>
#include <string>

namespace enginecommon {

class EngineError : public std::runtime_error {
public:
    EngineError(int code, const std::string& reason) : std::runtime_error(reason), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace enginecommon
