// How a verified copy (VerifiedCopy.h) says why it failed: a system call's
// error with what it means for the copy, and a copy another program changed
// while it was made.
#pragma once

#include <string>

namespace enginecommon {

// path in double quotes, as the copy's reasons name files.
std::string quotedPath(const std::string& path);

// Throws EngineError ERR_SYSTEM_CALL: "Cannot <doing> "<path>": <reason>
// (errno <n>)", followed by what a full disk, a read-only file system or a
// folder that lets nothing be written means for the copy (not for a read
// or an open of a source).
[[noreturn]] void systemError(const std::string& doing, const std::string& path, int error);

// Throws EngineError ERR_BAD_FORMAT: what, then "; the copy is not kept".
[[noreturn]] void tampered(const std::string& what);

}  // namespace enginecommon
