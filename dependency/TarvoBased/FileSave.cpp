#include "FileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "AbandonedEntries.h"
#include "NotedKinds.h"
#include "NotedMaking.h"
#include "OwnedPath.h"

namespace TarvoBased {
namespace {

// What the files of a save are noted as (makeNoted).
constexpr const char* kSavingKind = noted::kSaving;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename onto the disk too (where the file system syncs folders).
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FileSave::FileSave(const std::string& target) : target_(target) {
    removeAbandoned(folderOf(target), kSavingKind);
    // Noted from before it is made (not noted where there is no per-user
    // state folder: it then stays should the process be killed before the
    // rename); readable like any file the user makes, not only by its
    // owner.
    const NotedWork made = makeNoted(Making::File, kSavingKind, 0666,
                                     randomNames(target + ".XXXXXX"), kRandomNameTries);
    if (made.fd < 0) {
        // Not made, or nothing proves what the name leads to (the empty
        // file then stays, for a sweep to tell).
        error_ = made.error;
        return;
    }
    fd_ = made.fd;
    path_ = made.path;
    made_ = made.identity;
    // The file this save replaces; held open, so that its inode cannot go
    // to another file meanwhile, also where no mark tells files apart.
    hadOld_ = identify(target_, &old_);
    oldFd_ = hadOld_ ? holdIfStill(target_, old_) : -1;
}

FileSave::~FileSave() {
    discard();
    if (oldFd_ >= 0) {
        ::close(oldFd_);
    }
}

void FileSave::discard() {
    if (fd_ >= 0 && !committed_) {
        (void)removeIfStill(path_, made_, fd_);
        forgetMade(path_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
}

int FileSave::commit() {
    if (fd_ < 0) {
        return error_ != 0 ? error_ : EBADF;
    }
    if (::fsync(fd_) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    const int named = takeName();
    if (named != 0) {
        discard();
        return named;
    }
    committed_ = true;
    forgetMade(path_);
    (void)noteReplaced(target_, fd_);
    ::close(fd_);
    fd_ = -1;
    syncFolder(folderOf(target_));
    return 0;
}

int FileSave::takeName() {
    if (hadOld_ && S_ISDIR(old_.type)) {
        return EISDIR;  // a save never replaces a folder
    }
    std::string givenUpAt;
    const StillOutcome moved =
        renameIfStill(path_, made_, target_, hadOld_ ? &old_ : nullptr, &givenUpAt);
    switch (moved.what) {
        case Still::Done:
            if (!givenUpAt.empty()) {
                // The earlier file, now beside: the save's own to remove.
                (void)removeGivenUp(givenUpAt, old_, oldFd_);
            }
            return 0;
        case Still::Unproven:
            break;
        case Still::Failed:
            return moved.error;
        default:
            // The content's name or the target taken by another meanwhile:
            // the target stays as it is.
            return EEXIST;
    }
    // No mark shows the file at the target is still the one the save began
    // with (FAT, exFAT): the descriptor held on it since proves it, as it
    // proves a removal (removeIfStill), and the rename replaces it while the
    // name leads there. The window left is the one renameIfStill leaves.
    FileIdentity there;
    FileIdentity held;
    if (oldFd_ < 0 || !identify(oldFd_, &held) || !identify(target_, &there) ||
        there.device != held.device || there.inode != held.inode || there.type != held.type) {
        return EEXIST;
    }
    FileIdentity content;
    if (!identify(path_, &content) || !content.same(made_)) {
        return EEXIST;
    }
    return ::rename(path_.c_str(), target_.c_str()) == 0 ? 0 : errno;
}

}  // namespace TarvoBased
