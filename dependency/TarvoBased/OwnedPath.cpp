#include "OwnedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// A new, empty file or folder of our own made at path (nothing may be
// there), held open while it is ours to act on.
class Placeholder {
public:
    Placeholder(const std::string& path, bool folder) : path_(path) {
        if (folder) {
            if (::mkdir(path.c_str(), 0700) != 0) {
                error_ = errno;
                return;
            }
            fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd_ < 0) {
                error_ = errno;
                ::rmdir(path.c_str());  // only ever an empty folder
                return;
            }
        } else {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (fd_ < 0 || !identify(fd_, &made_)) {
            error_ = errno;
            release();
        }
    }
    // Makes a file of a new name from pattern (mkostemp's "XXXXXX" at its
    // end).
    explicit Placeholder(std::string pattern) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        path_ = name.data();
        if (fd_ < 0 || !identify(fd_, &made_)) {
            error_ = errno;
            release();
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
    }

private:
    // Removes it, while it is still ours, unless something was renamed onto
    // it.
    void release() {
        if (fd_ >= 0) {
            removeIfStill(path_, made_, fd_);
            ::close(fd_);
            fd_ = -1;
        }
    }

    std::string path_;
    FileIdentity made_;
    int fd_ = -1;
    int error_ = 0;
};

// Renames from to to, which must not exist, wherever a plain rename works.
StillOutcome moveWithoutReplacing(const std::string& from, const FileIdentity& made,
                                  const std::string& to) {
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
    // No such rename here, and maybe no links either: the name is taken by
    // a file (folder) of our own first, which fails when anything is there,
    // and the rename goes onto that.
    Placeholder placeholder(to, S_ISDIR(made.type));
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
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return failed(errno);
    }
    placeholder.replaced();
    return kDone;
}

// The file at to (proven to be replace a moment ago) goes to a new hidden
// name of its folder and from takes to: for file systems that cannot
// exchange two names.
StillOutcome replaceAside(const std::string& from, const FileIdentity& made, const std::string& to,
                          const FileIdentity& replace, std::string* givenUpAt) {
    Placeholder aside(folderOf(to) + "/.given-up-XXXXXX");
    if (!aside.made()) {
        return failed(aside.error());
    }
    FileIdentity there;
    if (!identify(to, &there)) {
        return errno == ENOENT ? moveWithoutReplacing(from, made, to) : failed(errno);
    }
    if (!there.provenSame(replace)) {
        return {Still::Taken, 0};
    }
    if (!aside.inPlace()) {
        return failed(EEXIST);
    }
    if (::rename(to.c_str(), aside.path().c_str()) != 0) {
        return failed(errno);
    }
    aside.replaced();
    FileIdentity moved;
    if (!identify(aside.path(), &moved)) {
        return failed(errno);
    }
    if (!moved.provenSame(replace)) {
        // Another file took the name in the instant between: it goes back.
        const StillOutcome back = moveWithoutReplacing(aside.path(), moved, to);
        if (!back.done()) {
            *givenUpAt = aside.path();
            return failed(back.error != 0 ? back.error : EEXIST);
        }
        return {Still::Taken, 0};
    }
    const StillOutcome taken = moveWithoutReplacing(from, made, to);
    if (taken.done() || !moveWithoutReplacing(aside.path(), replace, to).done()) {
        *givenUpAt = aside.path();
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        return refusesFlags(error) ? replaceAside(from, made, to, replace, givenUpAt)
                                   : failed(error);
    }
    if (lookAt(from, replace).done()) {
        *givenUpAt = from;
        return kDone;
    }
    // Another file took the name in the instant between: it gets it back.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
        *givenUpAt = from;
        return failed(errno);
    }
    return {Still::Taken, 0};
}

}  // namespace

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

}  // namespace TarvoBased
