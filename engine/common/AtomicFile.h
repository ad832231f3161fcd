// Replacing a file as a whole (TarvoBased::FileSave): the new content goes
// to a file of its own beside the target (mode 0666 less the umask, noted
// as this process's work, flushed to the disk) and is renamed over it, so a
// failed write leaves any earlier file intact and never a half-written one
// under the final name, and a write killed half way leaves a file the next
// save into the folder removes. Any thread; never throws (except what write
// throws, after the file of its own is removed).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace enginecommon {

// write fills the open file and answers whether it succeeded. Returns 0, or
// the errno value of the failure with *failedStep set to "file_create" or
// "file_write".
int WriteFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write,
                        const char** failedStep);

}  // namespace enginecommon
