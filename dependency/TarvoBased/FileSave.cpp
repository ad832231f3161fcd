#include "FileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "AbandonedEntries.h"
#include "NotedKinds.h"
#include "OwnedPath.h"
#include "sysutils_file.h"

namespace TarvoBased {
namespace {

// What the files of a save are noted as (noteMade).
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
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    path_ = name.data();
    if (!identify(fd_, &made_)) {
        // Nothing proves what the name leads to: the empty file stays.
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Readable like any file the user makes, not only by its owner.
    (void)::fchmod(fd_, 0666 & ~creation_mask());
    // Not noted (no per-user state folder), it stays should the process be
    // killed before the rename.
    (void)noteMade(path_, kSavingKind, fd_);
}

FileSave::~FileSave() {
    discard();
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
    FileIdentity there;
    if (!identify(path_, &there) || !there.same(made_)) {
        // Another took the name of the content: the target stays as it was.
        discard();
        return EEXIST;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    committed_ = true;
    forgetMade(path_);
    (void)noteReplaced(target_, fd_);
    ::close(fd_);
    fd_ = -1;
    syncFolder(folderOf(target_));
    return 0;
}

}  // namespace TarvoBased
