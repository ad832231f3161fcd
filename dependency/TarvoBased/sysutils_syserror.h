// Texts of failed system calls, shared by the base library's path, file,
// folder and environment functions. Internal to the library.
#pragma once

#include <string>

namespace TarvoBased {

// what + ": Win32 error code: " + error in decimal. error is an errno value;
// the wording stays the one every log reader and caller already knows.
inline std::string system_error_text(const std::string& what, int error) {
    return what + ": Win32 error code: " + std::to_string(error);
}

}  // namespace TarvoBased
