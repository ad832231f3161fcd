#include "NotedMaking.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "AbandonedEntries.h"

namespace TarvoBased {
namespace {

constexpr std::size_t kRandomLetters = 6;

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes what at path (its name in at when at is a folder's descriptor) and
// opens it: the descriptor, or -1 with errno set. A folder that cannot be
// opened goes again; *stays when it cannot.
int makeAt(Making what, int at, const std::string& path, mode_t mode, bool* stays) {
    const std::string name = at >= 0 ? nameOf(path) : path;
    const int folder = at >= 0 ? at : AT_FDCWD;
    if (what == Making::File) {
        return ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
    }
    if ((at >= 0 ? ::mkdirat(at, name.c_str(), mode) : ::mkdir(path.c_str(), mode)) != 0) {
        return -1;
    }
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Only ever an empty folder: rmdir takes nothing else.
        *stays =
            at >= 0 ? ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0 : ::rmdir(path.c_str()) != 0;
        errno = error;
    }
    return fd;
}

}  // namespace

NotedWork makeNoted(Making what, const std::string& kind, mode_t mode, const NameTry& name,
                    int tries, int at) {
    NotedWork made;
    made.error = EEXIST;
    for (int n = 0; n < tries; ++n) {
        const std::string path = name(n);
        const bool pending = !kind.empty() && notePending(path, kind);
        bool stays = false;
        const int fd = makeAt(what, at, path, mode, &stays);
        if (fd < 0) {
            made.error = errno;
            if (stays) {
                // Made, and neither opened nor removed: its note is left
                // for a sweep to tell.
                made.path = path;
                return made;
            }
            if (pending) {
                forgetPending(path);
            }
            if (made.error == EEXIST) {
                continue;
            }
            return made;
        }
        made.path = path;
        if (!identify(fd, &made.identity)) {
            // Nothing proves what the name leads to: it stays, and its
            // note is left for a sweep to tell.
            made.error = errno;
            ::close(fd);
            return made;
        }
        made.fd = fd;
        made.error = 0;
        made.noted = pending && notePendingMade(path, fd);
        return made;
    }
    return made;
}

NameTry randomNames(const std::string& pattern, std::size_t suffixLength) {
    return [pattern, suffixLength](int) {
        std::string name = pattern;
        if (name.size() >= suffixLength + kRandomLetters) {
            name.replace(name.size() - suffixLength - kRandomLetters, kRandomLetters,
                         randomLetters());
        }
        return name;
    };
}

void randomBytes(unsigned char* bytes, std::size_t size) {
    if (::getrandom(bytes, size, 0) != static_cast<ssize_t>(size)) {
        std::random_device device;
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<unsigned char>(device());
        }
    }
}

std::string randomLetters() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLetters] = {};
    randomBytes(bytes, sizeof bytes);
    std::string letters;
    for (unsigned char byte : bytes) {
        letters += kLetters[byte % (sizeof kLetters - 1)];
    }
    return letters;
}

}  // namespace TarvoBased
