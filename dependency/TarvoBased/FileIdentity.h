// What tells a file or folder from another that took its name later: its
// file system and inode, its type, and the marks a new file given the same
// inode would not share: the birth time where the file system keeps one (to the
// clock's tick only), and the inode's generation number where the file
// system tells it (ext2, ext3, ext4, XFS; also where no birth time is kept,
// as on ext2 with small inodes). FAT, exFAT and most FUSE mounts keep neither:
// there an identity taken of a file proves nothing once the file may be gone
// (its inode number may go to the next file made), and only an identity
// checked against a descriptor still open on the file is certain
// (OwnedPath.h acts on that).
//
// The file system is told by its name (FileSystemName.h) where it has one:
// its device number may change when it is mounted again (a loop image
// attached again, a USB disk that comes up as another device, btrfs), and
// an identity taken before still tells the file then. Where it has no name,
// by the device number.
//
// Free functions; any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace TarvoBased {

struct FileIdentity {
    dev_t device = 0;        // as mounted when the identity was taken
    std::string fileSystem;  // its name (FileSystemName.h); "" when it has none
    ino_t inode = 0;
    mode_t type = 0;    // the S_IFMT bits
    int64_t birth = 0;  // nanoseconds since 1970; 0: not known
    uint32_t generation = 0;
    bool hasGeneration = false;

    // The same file system, inode and type, and no mark known on both
    // sides that differs.
    bool same(const FileIdentity& other) const;
    // The same file system: by its name where both know one, else by the
    // device number.
    bool sameFileSystem(const FileIdentity& other) const;
    // The same, and shown to be by a mark known on both sides: a file that
    // took the inode later cannot pass for this one.
    bool provenSame(const FileIdentity& other) const;
    // Whether the identity carries a mark at all.
    bool marked() const { return birth != 0 || hasGeneration; }
};

// The identity of what path leads to (a link is not followed: a link's
// identity is the link's own); false, with errno set, when nothing is there.
bool identify(const std::string& path, FileIdentity* identity);
// The identity of the file fd is open on (not an O_PATH descriptor: the
// generation number is read through it).
bool identify(int fd, FileIdentity* identity);

}  // namespace TarvoBased
