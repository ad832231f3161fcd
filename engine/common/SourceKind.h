// What may be opened as a source: a regular file, a folder (a disc's) or a
// block device (a disc in its drive). A named pipe, a socket or a character
// device is refused before anything opens it: opening a pipe waits for a
// writer, for ever when none comes, and reading one could never seek.
#pragma once

#include <string>

namespace enginecommon {

// Throws EngineError ERR_BAD_PARAM naming path and what it is when path
// leads (through links) to something of another kind; nothing when it leads
// nowhere (the caller's open says why) or to a kind a source may be.
void refuseSpecialFile(const std::string& path);

}  // namespace enginecommon
