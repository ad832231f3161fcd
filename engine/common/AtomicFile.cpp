#include "AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sysutils_file.h"

namespace enginecommon {

int WriteFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write,
                        const char** failedStep) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *failedStep = "file_create";
        return errno;
    }
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        *failedStep = "file_create";
        return error;
    }
    // Readable like any file the user makes, not only by its owner.
    ::fchmod(fd, 0666 & ~TarvoBased::creation_mask());

    errno = 0;
    bool written = false;
    try {
        written = write(file) && std::fflush(file) == 0 && ::fsync(fd) == 0;
    } catch (...) {
        std::fclose(file);
        ::unlink(temporary.c_str());
        throw;
    }
    const int writeError = errno != 0 ? errno : EIO;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        *failedStep = "file_write";
        return writeError;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        *failedStep = "file_write";
        return error;
    }
    return 0;
}

}  // namespace enginecommon
