// Preloaded into a test process to make one folder answer as file systems
// the machine may not have at hand:
// - FS_SHIM_NO_LINKS=<folder>: as a FUSE mount such as sshfs without hard
//   links: renameat2 with any flag fails with EINVAL, link() with ENOSYS;
//   a plain rename works;
// - FS_SHIM_NO_MARKS=<folder>: as FAT or ext2 with small inodes: statx
//   knows no birth time and FS_IOC_GETVERSION fails (ENOTTY);
// - FS_SHIM_NO_GENERATION=<folder>: as a file system that keeps birth times
//   but tells no generation numbers: FS_IOC_GETVERSION fails (ENOTTY);
// - FS_SHIM_NO_FLAGS=<folder>: as NFS: renameat2 with any flag fails with
//   EINVAL; links work;
// - FS_SHIM_FAT=<folder>: as FAT through FUSE (fusefat): renameat2 with
//   any flag fails with EINVAL, link() with EPERM, a folder renamed onto a
//   folder (even an empty one) with EPERM, and no marks are kept;
// - FS_SHIM_FAT_LOSES=<folder>: with FS_SHIM_FAT, as fusefat really
//   behaves: a folder renamed there loses what it holds (it is emptied once
//   renamed, as a remount of a fusefat mount shows it);
// - FS_SHIM_RENAME_FAILS=<path>: every plain rename onto path, or onto a
//   name under it, fails with EIO, as a failing disk or a server gone would
//   (a rename with flags that the folder refuses is refused first);
// - FS_SHIM_UNREADABLE=<path>: opening path, or a name under it, fails
//   with EACCES, as a file the user may not read (also for root);
// - FS_SHIM_KILL_IN=<folder>: the calls a commit makes on names in that
//   folder (not below it) or on the folder itself are counted, each by its
//   kind: "create" (open with O_CREAT and O_EXCL), "mkdir" (also mkdirat),
//   "statx", "link", "rename" (no flags), "renameat2" (with flags), "fsync"
//   (also fdatasync), "unlink", "rmdir" (also unlinkat). With FS_SHIM_TRACE=<file> each is
//   written there as a line "<kind> <name>" before it is made; with
//   FS_SHIM_KILL_AT="<kind> <n>" the process is killed (SIGKILL) in place
//   of the n-th call of that kind, which is then not made; with
//   FS_SHIM_KILL_AT="<kind> <n> <text>", of the n-th call of that kind on a
//   name that holds text (".part": the first look at an unfinished output
//   once it is made, whatever the calls before it).
// Paths are judged by their text (made absolute against the working
// folder), descriptors by the name /proc gives them.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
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

// Removes what the folder fd is open on holds, with the real calls (never
// counted); closes fd.
void empty(int fd) {
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        using Open = int (*)(int, const char*, int, ...);
        const int inner = real<Open>("openat")(::dirfd(folder), name.c_str(),
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            empty(inner);
        }
        using Unlink = int (*)(int, const char*, int);
        real<Unlink>("unlinkat")(::dirfd(folder), name.c_str(), inner >= 0 ? AT_REMOVEDIR : 0);
    }
    ::closedir(folder);
}

// The kinds of call counted in FS_SHIM_KILL_IN, and how many of each were
// made.
const char* const kKinds[] = {"create",    "mkdir", "statx",  "link", "rename",
                              "renameat2", "fsync", "unlink", "rmdir"};
std::atomic<int> counted[sizeof kKinds / sizeof kKinds[0]];
// The calls of FS_SHIM_KILL_AT's kind on names that hold its text.
std::atomic<int> countedNamed;

// Whether path is FS_SHIM_KILL_IN itself or a name in it.
bool watched(const std::string& path) {
    const char* folder = std::getenv("FS_SHIM_KILL_IN");
    if (folder == nullptr || folder[0] == '\0') {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    return path == folder || (slash != std::string::npos && path.compare(0, slash, folder) == 0 &&
                              std::strlen(folder) == slash);
}

// Counts a call of kind on path (relative to folder) when watched: traced,
// or the process killed when it is the one FS_SHIM_KILL_AT names.
void arrive(const char* kind, int folder, const char* relative) {
    if (std::getenv("FS_SHIM_KILL_IN") == nullptr) {
        return;
    }
    const std::string path = absolute(folder, relative);
    if (!watched(path)) {
        return;
    }
    std::size_t k = 0;
    while (std::strcmp(kKinds[k], kind) != 0) {
        ++k;
    }
    int n = ++counted[k];
    const std::string name = path.substr(path.rfind('/') + 1);
    if (const char* trace = std::getenv("FS_SHIM_TRACE")) {
        using Open = int (*)(const char*, int, ...);
        const int fd = real<Open>("open")(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string line = std::string(kind) + " " + name + "\n";
            (void)!::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
    const char* at = std::getenv("FS_SHIM_KILL_AT");
    char atKind[32] = {};
    int atCount = 0;
    char atText[256] = {};
    const int fields =
        at != nullptr ? std::sscanf(at, "%31s %d %255s", atKind, &atCount, atText) : 0;
    if (fields == 3 && std::strcmp(atKind, kind) == 0) {
        if (name.find(atText) == std::string::npos) {
            return;
        }
        n = ++countedNamed;
    }
    if (fields >= 2 && std::strcmp(atKind, kind) == 0 && atCount == n) {
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int renameat2(int oldFolder, const char* oldPath,
                                                      int newFolder, const char* newPath,
                                                      unsigned int flags) {
    arrive(flags != 0 ? "renameat2" : "rename", newFolder, newPath);
    const std::string from = absolute(oldFolder, oldPath);
    const std::string to = absolute(newFolder, newPath);
    if (flags != 0 && (under("FS_SHIM_NO_LINKS", from) || under("FS_SHIM_NO_LINKS", to) ||
                       under("FS_SHIM_NO_FLAGS", from) || under("FS_SHIM_NO_FLAGS", to) ||
                       under("FS_SHIM_FAT", from) || under("FS_SHIM_FAT", to))) {
        errno = EINVAL;
        return -1;
    }
    struct stat source {};
    struct stat target {};
    if (under("FS_SHIM_FAT", to) && ::lstat(from.c_str(), &source) == 0 &&
        S_ISDIR(source.st_mode) && ::lstat(to.c_str(), &target) == 0) {
        errno = EPERM;
        return -1;
    }
    if (under("FS_SHIM_RENAME_FAILS", to)) {
        errno = EIO;
        return -1;
    }
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    const int renamed = real<Fn>("renameat2")(oldFolder, oldPath, newFolder, newPath, flags);
    if (renamed == 0 && under("FS_SHIM_FAT_LOSES", to)) {
        using Open = int (*)(const char*, int, ...);
        const int folder =
            real<Open>("open")(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            empty(folder);
        }
    }
    return renamed;
}

__attribute__((visibility("default"))) int renameat(int oldFolder, const char* oldPath,
                                                     int newFolder, const char* newPath) {
    return renameat2(oldFolder, oldPath, newFolder, newPath, 0);
}

__attribute__((visibility("default"))) int rename(const char* oldPath, const char* newPath) {
    return renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

__attribute__((visibility("default"))) int linkat(int oldFolder, const char* oldPath,
                                                   int newFolder, const char* newPath, int flags) {
    arrive("link", newFolder, newPath);
    if (under("FS_SHIM_NO_LINKS", absolute(newFolder, newPath))) {
        errno = ENOSYS;
        return -1;
    }
    if (under("FS_SHIM_FAT", absolute(newFolder, newPath))) {
        errno = EPERM;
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
    arrive("statx", folder, path);
    using Fn = int (*)(int, const char*, int, unsigned int, struct statx*);
    const int result = real<Fn>("statx")(folder, path, flags, mask, info);
    if (result == 0 && (under("FS_SHIM_NO_MARKS", absolute(folder, path)) ||
                        under("FS_SHIM_FAT", absolute(folder, path)))) {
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
    if (request == FS_IOC_GETVERSION && (under("FS_SHIM_NO_MARKS", absolute(fd, "")) ||
                                         under("FS_SHIM_NO_GENERATION", absolute(fd, "")) ||
                                         under("FS_SHIM_FAT", absolute(fd, "")))) {
        errno = ENOTTY;
        return -1;
    }
    using Fn = int (*)(int, unsigned long, ...);
    return real<Fn>("ioctl")(fd, request, argument);
}

__attribute__((visibility("default"))) int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
        arrive("create", folder, path);
    }
    if (std::getenv("FS_SHIM_UNREADABLE") != nullptr &&
        under("FS_SHIM_UNREADABLE", absolute(folder, path))) {
        errno = EACCES;
        return -1;
    }
    using Fn = int (*)(int, const char*, int, ...);
    return real<Fn>("openat")(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return openat(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"), alias("open"))) int open64(const char* path, int flags, ...);

__attribute__((visibility("default"))) int mkdirat(int folder, const char* path, mode_t mode) {
    arrive("mkdir", folder, path);
    using Fn = int (*)(int, const char*, mode_t);
    return real<Fn>("mkdirat")(folder, path, mode);
}

__attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode) {
    return mkdirat(AT_FDCWD, path, mode);
}

__attribute__((visibility("default"))) int unlinkat(int folder, const char* path, int flags) {
    arrive((flags & AT_REMOVEDIR) != 0 ? "rmdir" : "unlink", folder, path);
    using Fn = int (*)(int, const char*, int);
    return real<Fn>("unlinkat")(folder, path, flags);
}

__attribute__((visibility("default"))) int unlink(const char* path) {
    return unlinkat(AT_FDCWD, path, 0);
}

__attribute__((visibility("default"))) int rmdir(const char* path) {
    return unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
}

__attribute__((visibility("default"))) int fsync(int fd) {
    arrive("fsync", fd, "");
    using Fn = int (*)(int);
    return real<Fn>("fsync")(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd) {
    arrive("fsync", fd, "");
    using Fn = int (*)(int);
    return real<Fn>("fdatasync")(fd);
}

}  // extern "C"
