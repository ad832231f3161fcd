// Preloaded into a test process to act as another program taking a name at
// the worst moment: with RENAME_RACE_AT=<path>, a plain rename() onto path
// is preceded, once, by an empty folder made at path (as another program
// that took the name an instant before the rename would), and what became
// of that folder is written to the file RENAME_RACE_NOTE: "made <inode>",
// or "refused <errno>" when the name was taken already. rename() then goes
// on as asked. Paths are compared as given (absolute paths).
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

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int rename(const char* oldPath, const char* newPath) {
    const char* at = std::getenv("RENAME_RACE_AT");
    if (!raced && at != nullptr && newPath != nullptr && std::strcmp(at, newPath) == 0) {
        raced = true;
        const int saved = errno;
        struct stat info {};
        if (::mkdir(newPath, 0700) == 0 && ::lstat(newPath, &info) == 0) {
            note("made " + std::to_string(info.st_ino));
        } else {
            note("refused " + std::to_string(errno));
        }
        errno = saved;
    }
    using Fn = int (*)(const char*, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"))(oldPath, newPath);
}

}  // extern "C"
