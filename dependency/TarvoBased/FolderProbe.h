// Whether a folder takes a new file, found by making one there that never
// stays as the program's own unnamed: a file without a name (O_TMPFILE)
// where the file system makes one; else an empty file of a random name,
// "XXXXXX.tmptmp", noted as this process's temporary work before it is
// made (NotedMaking.h), held open together with its folder while it lives
// and removed through that folder while the name still leads to it
// (removeIfStillIn). The descriptors held prove it is the file made also
// where the file system keeps no mark that tells files apart (FAT through
// FUSE), where a removal by its name alone would have to leave it.
//
// Free function; any thread.
#pragma once

#include <string>

namespace TarvoBased {

struct FolderProbe {
    // A new file could be made in the folder.
    bool takesFiles = false;
    // Why not (an errno), when it could not.
    int error = 0;
    // The path of a probe that stays: the system refused its removal, or
    // what was made could not be looked at. It stays noted, so that a sweep
    // of the folder takes it, or tells it as left. "" when none stays.
    std::string left;
};

FolderProbe probeFolder(const std::string& folder);

}  // namespace TarvoBased
