// A folder this process makes under a new name (only this user may enter
// it) for its own work, held open from its making: what it holds is
// reached through that descriptor, never through the folder's name, so a
// folder that took the name meanwhile is never looked into, and the folder
// itself goes only while its name still leads to it (removeIfStill).
//
// One object, one thread.
#pragma once

#include <string>

#include "FileIdentity.h"

namespace TarvoBased {

class HeldFolder {
public:
    // Makes the folder from pattern (mkdtemp's "XXXXXX" at its end), noted
    // as this process's work of kind from before it is made (makeNoted,
    // NotedMaking.h; "": not noted); path() is "" when it cannot be made
    // (errno tells why).
    explicit HeldFolder(const std::string& pattern, const std::string& kind = std::string());
    // Closes the descriptor; the folder stays.
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const std::string& path() const { return path_; }
    // Whether it is noted in this process's record.
    bool noted() const { return noted_; }
    // Open on the folder made; -1 when it could not be held.
    int descriptor() const { return fd_; }

    // Removes all the folder holds, through the descriptor (a link is never
    // followed), then the folder while its name still leads to it: for a
    // folder whose content is this process's own alone (a new folder of its
    // work, that only this user may enter). False when the folder stays.
    bool removeWithAll();

private:
    std::string path_;
    int fd_ = -1;
    FileIdentity made_;
    bool noted_ = false;
};

}  // namespace TarvoBased
