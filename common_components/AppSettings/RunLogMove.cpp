#include "RunLogMove.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileIdentity.h"
#include "FileSave.h"
#include "OwnedPath.h"

namespace RunLogMove {
namespace {

std::string failure(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// Writes all the file in is open on into out; 0 or the errno.
int copyAll(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0 ? 0 : errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return written < 0 ? errno : EIO;
            }
            done += written;
        }
    }
}

// The move across file systems: the log saved whole at to, then removed
// from where it was (the descriptor read through proves it the log).
std::string copyAcross(const std::string& from, const TarvoBased::FileIdentity& log,
                       const std::string& to) {
    const int in = TarvoBased::holdIfStill(from, log);
    if (in < 0) {
        return "the run log \"" + from + "\" changed before it could be copied";
    }
    std::string why;
    TarvoBased::FileSave save(to);
    int error = save.fd() < 0 ? save.error() : copyAll(in, save.fd());
    if (error == 0) {
        error = save.commit();
    }
    if (error != 0) {
        why = failure("cannot save the run log as", to, error);
    } else if (!TarvoBased::removeIfStill(from, log, in).done()) {
        // Saved whole at to: what stays at from is a copy, not the log.
        std::fprintf(stderr, "the run log was copied to %s; its start file %s stays\n",
                     to.c_str(), from.c_str());
    }
    ::close(in);
    return why;
}

}  // namespace

std::string move(const std::string& from, const std::string& to) {
    TarvoBased::FileIdentity log;
    if (!TarvoBased::identify(from, &log)) {
        return failure("the run log is not at", from, errno);
    }
    if (!S_ISREG(log.type)) {
        return "the run log \"" + from + "\" is not a file";
    }
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return std::string();
    }
    const int error = errno;
    if (error != EXDEV) {
        return failure("cannot move the run log to", to, error);
    }
    return copyAcross(from, log, to);
}

}  // namespace RunLogMove
