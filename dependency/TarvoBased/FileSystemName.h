// What names a file system across its mounts. The device number a file
// system is mounted on is not its own: a loop image attached again, a USB
// disk that comes up as another device, a btrfs file system (its device
// number is handed out anew at each mount) may come back on another one.
// What they keep is their statfs f_fsid (ext2, ext3, ext4, btrfs: made of
// the UUID, with the subvolume on btrfs), or else their UUID (XFS, FAT,
// exFAT, whose f_fsid is the device number): as the system tells it
// (FS_IOC_GETFSUUID, Linux 6.5 on), or as udev lists it
// (/dev/disk/by-uuid).
//
// Where neither is known (NFS, FUSE mounts, tmpfs before Linux 6.7, a file
// system without a UUID) the name is "": the device number is all there is,
// and a file there is told again only while its file system stays mounted.
//
// Free functions; any thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace TarvoBased {

// The name of the file system fd is open on (an O_PATH descriptor too: its
// UUID is then only looked for in /dev/disk/by-uuid), mounted now on
// device; "" when nothing surviving a remount names it. Lower-case letters
// and digits only: "f" and the f_fsid in 16 hexadecimal digits, or "u" and
// the UUID's bytes in hexadecimal.
std::string fileSystemName(int fd, dev_t device);

// "u" and the UUID that a folder of links named by UUID, as udev's
// /dev/disk/by-uuid, gives for the block device device, its dashes left
// out and in lower case; "" when none is given.
std::string uuidListedIn(const std::string& links, dev_t device);

}  // namespace TarvoBased
