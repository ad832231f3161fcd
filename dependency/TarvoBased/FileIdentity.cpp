#include "FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    return true;
}

}  // namespace

bool FileIdentity::same(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && type == other.type &&
           (birth == 0 || other.birth == 0 || birth == other.birth);
}

bool identify(const std::string& path, FileIdentity* identity) {
    return identifyAt(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, identity);
}

bool identify(int fd, FileIdentity* identity) {
    return identifyAt(fd, "", AT_EMPTY_PATH, identity);
}

}  // namespace TarvoBased
