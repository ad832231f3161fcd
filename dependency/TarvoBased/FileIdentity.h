// What tells a file or folder from another that took its name later: its
// device and inode, its type, and its birth time where the file system
// keeps one (a freed inode number is soon given to a new file).
//
// Free functions; any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace TarvoBased {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;    // the S_IFMT bits
    int64_t birth = 0;  // nanoseconds since 1970; 0: not known

    // The same file or folder (a birth time known on one side only does not
    // count against it).
    bool same(const FileIdentity& other) const;
};

// The identity of what path leads to (a link is not followed); false, with
// errno set, when nothing is there.
bool identify(const std::string& path, FileIdentity* identity);
// The identity of the file fd is open on.
bool identify(int fd, FileIdentity* identity);

}  // namespace TarvoBased
