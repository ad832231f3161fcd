// Preloaded into a test process (ahead of any other preloaded library that
// takes renames) to act as another program taking a name at the worst
// moment: with RENAME_RACE_AT=<path>, the first plain rename onto path
// (rename, renameat, or renameat2 without flags) or link to it is preceded
// by an empty folder made at path (as another program that took the name an
// instant before the rename would), and what became of that folder is
// written to the file RENAME_RACE_NOTE: "made <inode>", or "refused
// <errno>" when the name was taken already. With RENAME_RACE_FILE=<file>,
// that file is renamed onto path instead (as a program saves a file:
// written beside it, then renamed over whatever is at the name), and the
// note says "saved <inode>", or "refused <errno>". The rename or link then
// goes on as asked. Paths are compared as given (absolute paths).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool raced = false;

void note(const std::string& text) {
    const char* path = std::getenv("RENAME_RACE_NOTE");
    if (path == nullptr) {
        return;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
    }
}

// Another program's folder made at path, once, when path is RENAME_RACE_AT.
void raceAt(const char* path) {
    const char* at = std::getenv("RENAME_RACE_AT");
    if (raced || at == nullptr || path == nullptr || std::strcmp(at, path) != 0) {
        return;
    }
    raced = true;
    const int saved = errno;
    struct stat info {};
    if (const char* file = std::getenv("RENAME_RACE_FILE")) {
        using Fn = int (*)(const char*, const char*);
        if (reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"))(file, path) == 0 &&
            ::lstat(path, &info) == 0) {
            note("saved " + std::to_string(info.st_ino));
        } else {
            note("refused " + std::to_string(errno));
        }
    } else if (::mkdir(path, 0700) == 0 && ::lstat(path, &info) == 0) {
        note("made " + std::to_string(info.st_ino));
    } else {
        note("refused " + std::to_string(errno));
    }
    errno = saved;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int renameat2(int oldFolder, const char* oldPath,
                                                      int newFolder, const char* newPath,
                                                      unsigned int flags) {
    if (flags == 0) {
        raceAt(newPath);
    }
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "renameat2"))(oldFolder, oldPath, newFolder,
                                                                  newPath, flags);
}

__attribute__((visibility("default"))) int renameat(int oldFolder, const char* oldPath,
                                                     int newFolder, const char* newPath) {
    raceAt(newPath);
    using Fn = int (*)(int, const char*, int, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "renameat"))(oldFolder, oldPath, newFolder,
                                                                 newPath);
}

__attribute__((visibility("default"))) int rename(const char* oldPath, const char* newPath) {
    raceAt(newPath);
    using Fn = int (*)(const char*, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"))(oldPath, newPath);
}

__attribute__((visibility("default"))) int linkat(int oldFolder, const char* oldPath, int newFolder,
                                                  const char* newPath, int flags) {
    raceAt(newPath);
    using Fn = int (*)(int, const char*, int, const char*, int);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "linkat"))(oldFolder, oldPath, newFolder,
                                                              newPath, flags);
}

__attribute__((visibility("default"))) int link(const char* oldPath, const char* newPath) {
    raceAt(newPath);
    using Fn = int (*)(const char*, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "link"))(oldPath, newPath);
}

}  // extern "C"
