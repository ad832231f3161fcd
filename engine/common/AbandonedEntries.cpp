#include "AbandonedEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace enginecommon {

std::vector<AbandonedEntry> lockAbandonedEntries(
    const std::string& folder, const std::function<bool(const std::string&)>& isWorkName,
    int openFlags) {
    std::vector<AbandonedEntry> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return found;
    }
    const int dirFd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    const bool folders = (openFlags & O_DIRECTORY) != 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isWorkName(name)) {
            continue;
        }
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | openFlags);
        if (fd < 0) {
            continue;
        }
        struct stat opened {
        }, named{};
        // Unlocked means no process writes into it any more; it is counted
        // only while this lock keeps a new writer away, and only when the
        // name still leads to what was locked.
        if (::fstat(fd, &opened) == 0 && (folders || S_ISREG(opened.st_mode)) &&
            now - opened.st_mtime >= kCreationGraceSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            found.push_back({name, fd});
        } else {
            ::close(fd);
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace enginecommon
