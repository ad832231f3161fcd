#include "FileIdentity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "FileSystemName.h"

namespace TarvoBased {
namespace {

bool identifyAt(int folder, const char* path, int flags, FileIdentity* identity) {
    struct statx info {};
    if (::statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0) {
        return false;
    }
    identity->device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity->inode = info.stx_ino;
    identity->type = info.stx_mode & S_IFMT;
    identity->birth = (info.stx_mask & STATX_BTIME) != 0
                          ? int64_t{info.stx_btime.tv_sec} * 1000000000 + info.stx_btime.tv_nsec
                          : 0;
    identity->fileSystem.clear();
    identity->generation = 0;
    identity->hasGeneration = false;
    return true;
}

// The generation number of the inode fd is open on, where the file system
// tells it (ext2, ext3, ext4, XFS); the kernel writes an int.
void readGeneration(int fd, FileIdentity* identity) {
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0) {
        identity->generation = static_cast<uint32_t>(generation);
        identity->hasGeneration = true;
    }
}

}  // namespace

// Both marks are compared where both are known: a birth time is as coarse
// as the system's clock tick, and an inode freed and given to a new file
// within one tick keeps it.
bool FileIdentity::same(const FileIdentity& other) const {
    return sameFileSystem(other) && inode == other.inode && type == other.type &&
           (birth == 0 || other.birth == 0 || birth == other.birth) &&
           (!hasGeneration || !other.hasGeneration || generation == other.generation);
}

bool FileIdentity::sameFileSystem(const FileIdentity& other) const {
    return !fileSystem.empty() && !other.fileSystem.empty() ? fileSystem == other.fileSystem
                                                            : device == other.device;
}

bool FileIdentity::provenSame(const FileIdentity& other) const {
    return same(other) &&
           ((birth != 0 && other.birth != 0) || (hasGeneration && other.hasGeneration));
}

bool identify(const std::string& path, FileIdentity* identity) {
    if (!identifyAt(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, identity)) {
        return false;
    }
    if (identity->type != S_IFREG && identity->type != S_IFDIR) {
        return true;
    }
    // The generation number is read through a descriptor, and the identity
    // is then taken of what that descriptor is open on. Only files and
    // folders are opened (opening a device may act on it), never through a
    // link, and a fifo would not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return true;  // not readable by this user: no mark known
    }
    FileIdentity opened;
    if (identify(fd, &opened) && opened.device == identity->device &&
        opened.inode == identity->inode) {
        *identity = opened;
    }
    ::close(fd);
    return true;
}

bool identify(int fd, FileIdentity* identity) {
    if (!identifyAt(fd, "", AT_EMPTY_PATH, identity)) {
        return false;
    }
    identity->fileSystem = fileSystemName(fd, identity->device);
    readGeneration(fd, identity);
    return true;
}

}  // namespace TarvoBased
