#include "OwnedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "AbandonedEntries.h"
#include "NotedMaking.h"

namespace TarvoBased {
namespace {

constexpr StillOutcome kDone{Still::Done, 0};

StillOutcome failed(int error) {
    return {Still::Failed, error};
}

// What a failed look-up of a path means.
StillOutcome notThere(int error) {
    return error == ENOENT || error == ENOTDIR ? StillOutcome{Still::Gone, 0} : failed(error);
}

// The errors of a file system that cannot rename without replacing, or
// cannot exchange two names.
bool refusesFlags(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What path leads to now, compared with made: Done when it is made.
StillOutcome lookAt(const std::string& path, const FileIdentity& made) {
    FileIdentity there;
    if (!identify(path, &there)) {
        return notThere(errno);
    }
    return made.same(there) ? kDone : StillOutcome{Still::Other, 0};
}

// The errors of a file system that makes no hard links (FUSE mounts such
// as sshfs without them answer ENOSYS, FAT through FUSE EPERM).
bool refusesLinks(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// A new, empty file or folder of our own made at path (nothing may be
// there), held open while it is ours to act on. It is noted in this
// process's record, with source (what the commit gives its name), before it
// is made and while it is there (AbandonedEntries.h), so that a sweep
// removes it should the process be killed before it is renamed over or
// removed.
class Placeholder {
public:
    Placeholder(const std::string& path, bool folder, const FileIdentity& source) : path_(path) {
        noted_ = notePlaceholder(path, source);
        if (folder) {
            if (::mkdir(path.c_str(), 0700) != 0) {
                error_ = errno;
                forget();
                return;
            }
            fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd_ < 0) {
                error_ = errno;
                ::rmdir(path.c_str());  // only ever an empty folder
                forget();
                return;
            }
        } else {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (fd_ < 0 || !identify(fd_, &made_)) {
            error_ = errno;
            release();
            return;
        }
        if (noted_) {
            (void)notePlaceholderMade(path_, fd_);
        }
    }
    ~Placeholder() { release(); }
    Placeholder(const Placeholder&) = delete;
    Placeholder& operator=(const Placeholder&) = delete;

    bool made() const { return fd_ >= 0; }
    int error() const { return error_; }
    const std::string& path() const { return path_; }
    // Whether its name still leads to it.
    bool inPlace() const { return lookAt(path_, made_).done(); }
    // It was renamed over: nothing of it is left to remove.
    void replaced() {
        ::close(fd_);
        fd_ = -1;
        forget();
    }
    // Removes it now, while it is still ours; true when it is gone.
    bool remove() {
        const Still removed = release();
        return removed == Still::Done || removed == Still::Gone;
    }

private:
    // Removes it, while it is still ours, unless something was renamed onto
    // it; it stays noted where the system refused the removal.
    Still release() {
        StillOutcome removed{Still::Gone, 0};
        if (fd_ >= 0) {
            removed = removeIfStill(path_, made_, fd_);
            ::close(fd_);
            fd_ = -1;
        }
        if (removed.what != Still::Failed) {
            forget();
        }
        return removed.what;
    }
    void forget() {
        if (noted_) {
            forgetPlaceholder(path_);
            noted_ = false;
        }
    }

    std::string path_;
    FileIdentity made_;
    int fd_ = -1;
    int error_ = 0;
    bool noted_ = false;
};

// The file takes its new name as a second link, which fails when anything
// is there, and then loses its old name: for file systems that cannot
// rename without replacing but make links (NFS). *refused: they make none.
StillOutcome moveByLink(const std::string& from, const FileIdentity& made, const std::string& to,
                        bool* refused) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) {
            return {Still::Taken, 0};
        }
        *refused = refusesLinks(error);
        return failed(error);
    }
    // Held open from here on, the file at the new name cannot be freed and
    // its inode taken by another: a name found leading to that inode is a
    // name of it (removeIfStill's proof).
    const int held = ::open(to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    FileIdentity named;
    if (held < 0 || !identify(held, &named)) {
        const int error = errno;
        if (held >= 0) {
            ::close(held);
        }
        return failed(error);
    }
    FileIdentity source;
    const bool sourceThere = identify(from, &source);
    const bool ours = made.same(named);
    if (!ours) {
        // from led to another file in the instant before the link: that
        // file loses the second name it got, and keeps its own.
        if (sourceThere && source.device == named.device && source.inode == named.inode) {
            (void)removeIfStill(to, named, held);
        }
    } else if (sourceThere && made.same(source)) {
        // Both names lead to the file: dropping the old one loses nothing.
        (void)removeIfStill(from, made, held);
    }
    ::close(held);
    return ours ? kDone : StillOutcome{Still::Other, 0};
}

// The name is taken by an empty file (folder) of our own first, which fails
// when anything is there, and the rename goes onto it while it is still
// ours: where the system neither renames without replacing nor links
// (FUSE mounts such as sshfs, FAT through FUSE), and for folders, which take
// no links. A save of another program under the name in the instant between
// the look at the placeholder and the rename is replaced: the system offers
// nothing narrower there. beforeFreeName (may be null): as for
// renameFolderIfStill.
StillOutcome moveOntoPlaceholder(const std::string& from, const FileIdentity& made,
                                 const std::string& to, const FreeNameCheck* beforeFreeName) {
    const bool folder = S_ISDIR(made.type);
    Placeholder placeholder(to, folder, made);
    if (!placeholder.made()) {
        return placeholder.error() == EEXIST ? StillOutcome{Still::Taken, 0}
                                             : failed(placeholder.error());
    }
    const StillOutcome source = lookAt(from, made);
    if (!source.done()) {
        return source;
    }
    if (!placeholder.inPlace()) {
        return {Still::Taken, 0};
    }
    if (::rename(from.c_str(), to.c_str()) == 0) {
        placeholder.replaced();
        return kDone;
    }
    const int error = errno;
    // FAT through FUSE renames a folder to a free name but never onto a
    // folder, not even an empty one: the placeholder goes first (while it is
    // still ours), and the rename goes to the name it held. A folder made
    // there meanwhile is refused the same way, so nothing is replaced.
    if (!folder || error != EPERM) {
        return failed(error);
    }
    if (beforeFreeName != nullptr && *beforeFreeName && !(*beforeFreeName)()) {
        placeholder.remove();
        return failed(ECANCELED);
    }
    if (!placeholder.remove()) {
        return failed(error);
    }
    const StillOutcome again = lookAt(from, made);
    if (!again.done()) {
        return again;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int cause = errno;
        FileIdentity there;
        return identify(to, &there) ? StillOutcome{Still::Taken, 0} : failed(cause);
    }
    return kDone;
}

// Renames from to to, which must not exist, wherever a plain rename works.
// freed: to was freed a moment ago by moving the file given up away from it;
// where the system neither renames without replacing nor links, the rename
// then goes there while nothing is at to, without a placeholder: one made
// there could outlast a kill before it is noted, with the file given up
// kept from its name by an empty file nothing proves ours. beforeFreeName
// (may be null): as for renameFolderIfStill.
StillOutcome moveWithoutReplacing(const std::string& from, const FileIdentity& made,
                                  const std::string& to, bool freed = false,
                                  const FreeNameCheck* beforeFreeName = nullptr) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return kDone;
    }
    const int error = errno;
    if (error == EEXIST || error == ENOTEMPTY) {
        return {Still::Taken, 0};
    }
    if (!refusesFlags(error)) {
        return failed(error);
    }
    if (!S_ISDIR(made.type)) {
        bool refused = false;
        const StillOutcome linked = moveByLink(from, made, to, &refused);
        if (!refused) {
            return linked;
        }
        if (freed) {
            FileIdentity there;
            if (identify(to, &there)) {
                return {Still::Taken, 0};
            }
            if (errno != ENOENT) {
                return failed(errno);
            }
            const StillOutcome source = lookAt(from, made);
            if (!source.done()) {
                return source;
            }
            return ::rename(from.c_str(), to.c_str()) == 0 ? kDone : failed(errno);
        }
    }
    return moveOntoPlaceholder(from, made, to, beforeFreeName);
}

// The file at to (proven to be replace a moment ago) goes to a new hidden
// name of its folder and from takes to: for file systems that cannot
// exchange two names. The hidden name is noted, with the file and its name,
// before anything is made (noteGivenUp), so that a sweep puts the file back
// should the process be killed before the caller is done with it.
StillOutcome replaceAside(const std::string& from, const FileIdentity& made, const std::string& to,
                          const FileIdentity& replace, std::string* givenUpAt) {
    constexpr int kTries = 100;
    std::string at;
    std::unique_ptr<Placeholder> aside;
    for (int tries = 1;; ++tries) {
        at = folderOf(to) + "/.given-up-" + randomLetters();
        (void)noteGivenUp(at, to, replace);
        aside = std::make_unique<Placeholder>(at, false, replace);
        if (aside->made()) {
            break;
        }
        forgetGivenUp(at);
        if (aside->error() != EEXIST || tries == kTries) {
            return failed(aside->error());
        }
    }
    FileIdentity there;
    if (!identify(to, &there)) {
        const int error = errno;
        forgetGivenUp(at);
        return error == ENOENT ? moveWithoutReplacing(from, made, to) : failed(error);
    }
    if (!there.provenSame(replace)) {
        forgetGivenUp(at);
        return {Still::Taken, 0};
    }
    if (!aside->inPlace()) {
        forgetGivenUp(at);
        return failed(EEXIST);
    }
    if (::rename(to.c_str(), at.c_str()) != 0) {
        const int error = errno;
        forgetGivenUp(at);
        return failed(error);
    }
    aside->replaced();
    FileIdentity moved;
    if (!identify(at, &moved)) {
        *givenUpAt = at;
        return failed(errno);
    }
    if (!moved.provenSame(replace)) {
        // Another file took the name in the instant between: it goes back.
        forgetGivenUp(at);
        const StillOutcome back = moveWithoutReplacing(at, moved, to);
        if (!back.done()) {
            *givenUpAt = at;
            return failed(back.error != 0 ? back.error : EEXIST);
        }
        return {Still::Taken, 0};
    }
    const StillOutcome taken = moveWithoutReplacing(from, made, to, true);
    if (taken.done() || !putBackGivenUp(at, replace, to).done()) {
        *givenUpAt = at;
    }
    return taken;
}

StillOutcome replaceWhileStill(const std::string& from, const FileIdentity& made,
                               const std::string& to, const FileIdentity& replace,
                               std::string* givenUpAt) {
    FileIdentity there;
    if (!identify(to, &there)) {
        return errno == ENOENT ? moveWithoutReplacing(from, made, to) : failed(errno);
    }
    if (!there.same(replace)) {
        return {Still::Taken, 0};
    }
    if (!there.provenSame(replace)) {
        return {Still::Unproven, 0};
    }
    // Noted before the names swap: the file given up is then at from.
    (void)noteGivenUp(from, to, replace);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        forgetGivenUp(from);
        return refusesFlags(error) ? replaceAside(from, made, to, replace, givenUpAt)
                                   : failed(error);
    }
    if (lookAt(from, replace).done()) {
        *givenUpAt = from;
        return kDone;
    }
    // Another file took the name in the instant between: it gets it back.
    forgetGivenUp(from);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
        *givenUpAt = from;
        return failed(errno);
    }
    return {Still::Taken, 0};
}

}  // namespace

int holdIfStill(const std::string& path, const FileIdentity& identity) {
    if (!S_ISREG(identity.type)) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    FileIdentity opened;
    if (fd >= 0 && (!identify(fd, &opened) || !opened.same(identity))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

StillOutcome removeIfStill(const std::string& path, const FileIdentity& made, int held) {
    FileIdentity there;
    if (!identify(path, &there)) {
        return notThere(errno);
    }
    if (!made.same(there)) {
        return {Still::Other, 0};
    }
    FileIdentity opened;
    const bool proven = made.provenSame(there) ||
                        (held >= 0 && identify(held, &opened) && opened.device == there.device &&
                         opened.inode == there.inode && opened.type == there.type);
    if (!proven) {
        return {Still::Unproven, 0};
    }
    const int result = S_ISDIR(there.type) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    if (result != 0) {
        return notThere(errno);
    }
    return kDone;
}

StillOutcome removeIfStillIn(int folder, const std::string& name, const FileIdentity& made) {
    // Only looked at, never opened for reading: a link stays a link, and
    // opening a device could act on it.
    const int fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return notThere(errno);
    }
    FileIdentity there;
    const bool known = identify(fd, &there);
    const int error = errno;
    ::close(fd);
    if (!known) {
        return notThere(error);
    }
    if (!made.same(there)) {
        return {Still::Other, 0};
    }
    if (::unlinkat(folder, name.c_str(), S_ISDIR(there.type) ? AT_REMOVEDIR : 0) != 0) {
        return notThere(errno);
    }
    return kDone;
}

StillOutcome renameIfStill(const std::string& from, const FileIdentity& made,
                           const std::string& to, const FileIdentity* replace,
                           std::string* givenUpAt) {
    if (givenUpAt != nullptr) {
        givenUpAt->clear();
    }
    const StillOutcome source = lookAt(from, made);
    if (!source.done()) {
        return source;
    }
    if (replace != nullptr && givenUpAt != nullptr) {
        return replaceWhileStill(from, made, to, *replace, givenUpAt);
    }
    return moveWithoutReplacing(from, made, to);
}

StillOutcome renameFolderIfStill(const std::string& from, const FileIdentity& made,
                                 const std::string& to, const FreeNameCheck& beforeFreeName) {
    const StillOutcome source = lookAt(from, made);
    if (!source.done()) {
        return source;
    }
    return moveWithoutReplacing(from, made, to, false, &beforeFreeName);
}

StillOutcome removeGivenUp(const std::string& at, const FileIdentity& file, int held) {
    const StillOutcome removed = removeIfStill(at, file, held);
    if (removed.what != Still::Failed && removed.what != Still::Unproven) {
        forgetGivenUp(at);
    }
    return removed;
}

StillOutcome putBackGivenUp(const std::string& at, const FileIdentity& file,
                            const std::string& name) {
    const StillOutcome back = renameIfStill(at, file, name);
    if (back.done() || back.what == Still::Gone || back.what == Still::Other) {
        forgetGivenUp(at);
    }
    return back;
}

StillOutcome swapBack(const std::string& to, const FileIdentity& made, const std::string& from,
                      const FileIdentity& givenUp) {
    const StillOutcome output = lookAt(to, made);
    if (!output.done()) {
        return output;
    }
    const StillOutcome old = lookAt(from, givenUp);
    if (!old.done()) {
        return old;
    }
    if (::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_EXCHANGE) != 0) {
        return failed(errno);
    }
    forgetGivenUp(from);
    return kDone;
}

}  // namespace TarvoBased
