/*
 * Makes a folder and keeps it open, so that its content can be removed through descriptors and not
 * by path. The constructor keeps the path, descriptor and identity that makeNoted answers, and
 * removeWithAll needs all three; the destructor only closes the descriptor.
 */
#include "HeldFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "NotedMaking.h"
#include "OwnedPath.h"

namespace TarvoBased {
namespace {

// Empties the folder folder is open on, never following a link.
void emptyFolder(int folder) {
    // A duplicate shares the folder's read position: read from its start.
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    // The stream takes over own and closedir closes it, which leaves folder open for the caller
    // and for the calls made on it below.
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (dir == nullptr) {
        if (own >= 0) {
            ::close(own);
        }
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inside =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inside >= 0) {
                // Depth first, since AT_REMOVEDIR takes only an empty folder.
                emptyFolder(inside);
                ::close(inside);
            }
        }
        (void)::unlinkat(folder, name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
    }
    ::closedir(dir);
}

}  // namespace

HeldFolder::HeldFolder(const std::string& pattern, const std::string& kind) {
    const NotedWork made =
        makeNoted(Making::Folder, kind, 0700, randomNames(pattern), kRandomNameTries);
    if (made.fd < 0) {
        errno = made.error;
        return;
    }
    path_ = made.path;
    fd_ = made.fd;
    made_ = made.identity;
    noted_ = made.noted;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool HeldFolder::removeWithAll() {
    if (fd_ < 0) {
        return false;
    }
    emptyFolder(fd_);
    // emptyFolder does not report entries it could not remove; they show here, since a folder that
    // still holds something cannot be removed.
    return removeIfStill(path_, made_, fd_).done();
}

}  // namespace TarvoBased
