// Preloaded into a test process to make one folder answer as file systems
// the machine may not have at hand:
// - FS_SHIM_NO_LINKS=<folder>: as a FUSE mount such as sshfs without hard
//   links: renameat2 with any flag fails with EINVAL, link() with ENOSYS;
//   a plain rename works;
// - FS_SHIM_NO_MARKS=<folder>: as FAT or ext2 with small inodes: statx
//   knows no birth time and FS_IOC_GETVERSION fails (ENOTTY);
// - FS_SHIM_RENAME_FAILS=<path>: every rename onto path, or onto a name
//   under it, fails with EIO, as a failing disk or a server gone would.
// Paths are judged by their text (made absolute against the working
// folder), descriptors by the name /proc gives them.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string absolute(int folder, const char* path) {
    if (path == nullptr) {
        return "";
    }
    if (path[0] == '/') {
        return path;
    }
    char base[4096] = {};
    if (folder == AT_FDCWD) {
        if (::getcwd(base, sizeof base) == nullptr) {
            return path;
        }
    } else {
        const std::string link = "/proc/self/fd/" + std::to_string(folder);
        if (::readlink(link.c_str(), base, sizeof base - 1) < 0) {
            return path;
        }
    }
    return path[0] == '\0' ? std::string(base) : std::string(base) + "/" + path;
}

bool under(const char* variable, const std::string& path) {
    const char* folder = std::getenv(variable);
    if (folder == nullptr || folder[0] == '\0') {
        return false;
    }
    const std::size_t n = std::strlen(folder);
    return path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/');
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int renameat2(int oldFolder, const char* oldPath,
                                                      int newFolder, const char* newPath,
                                                      unsigned int flags) {
    if (under("FS_SHIM_RENAME_FAILS", absolute(newFolder, newPath))) {
        errno = EIO;
        return -1;
    }
    if (flags != 0 && (under("FS_SHIM_NO_LINKS", absolute(oldFolder, oldPath)) ||
                       under("FS_SHIM_NO_LINKS", absolute(newFolder, newPath)))) {
        errno = EINVAL;
        return -1;
    }
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    return real<Fn>("renameat2")(oldFolder, oldPath, newFolder, newPath, flags);
}

__attribute__((visibility("default"))) int renameat(int oldFolder, const char* oldPath,
                                                     int newFolder, const char* newPath) {
    return renameat2(oldFolder, oldPath, newFolder, newPath, 0);
}

__attribute__((visibility("default"))) int rename(const char* oldPath, const char* newPath) {
    return renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

__attribute__((visibility("default"))) int linkat(int oldFolder, const char* oldPath, int newFolder,
                                                  const char* newPath, int flags) {
    if (under("FS_SHIM_NO_LINKS", absolute(newFolder, newPath))) {
        errno = ENOSYS;
        return -1;
    }
    using Fn = int (*)(int, const char*, int, const char*, int);
    return real<Fn>("linkat")(oldFolder, oldPath, newFolder, newPath, flags);
}

__attribute__((visibility("default"))) int link(const char* oldPath, const char* newPath) {
    return linkat(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

__attribute__((visibility("default"))) int statx(int folder, const char* path, int flags,
                                                 unsigned int mask, struct statx* info) {
    using Fn = int (*)(int, const char*, int, unsigned int, struct statx*);
    const int result = real<Fn>("statx")(folder, path, flags, mask, info);
    if (result == 0 && under("FS_SHIM_NO_MARKS", absolute(folder, path))) {
        info->stx_mask &= ~static_cast<unsigned int>(STATX_BTIME);
        std::memset(&info->stx_btime, 0, sizeof info->stx_btime);
    }
    return result;
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == FS_IOC_GETVERSION && under("FS_SHIM_NO_MARKS", absolute(fd, ""))) {
        errno = ENOTTY;
        return -1;
    }
    using Fn = int (*)(int, unsigned long, ...);
    return real<Fn>("ioctl")(fd, request, argument);
}

}  // extern "C"
