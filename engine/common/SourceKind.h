// What may be opened as a source: a regular file, a folder (a disc's) or a
// block device (a disc in its drive). A named pipe, a socket or a character
// device is refused before anything opens it: opening a pipe waits for a
// writer, for ever when none comes, and reading one could never seek.
// Inside a disc's folder, which the disc libraries open file by file, only
// files and folders are taken.
#pragma once

#include <initializer_list>
#include <string>

namespace enginecommon {

// Throws EngineError ERR_BAD_PARAM naming path and what it is when path
// leads (through links) to something of another kind; nothing when it leads
// nowhere (the caller's open says why) or to a kind a source may be.
void refuseSpecialFile(const std::string& path);

// Throws EngineError ERR_BAD_PARAM naming the first entry of the folders
// named (below root; "" is root itself), or of any folder below them, that
// leads (through links) to anything but a regular file or a folder: a named
// pipe, a socket, a device. Links to folders are not followed down. A
// folder that is not there or cannot be read is passed over (the disc
// library's open says why). Any thread.
void refuseSpecialFilesIn(const std::string& root, std::initializer_list<const char*> folders);

}  // namespace enginecommon
