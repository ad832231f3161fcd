#include "AtomicFile.h"

#include <unistd.h>

#include <cerrno>

#include "FileSave.h"

namespace enginecommon {

int WriteFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write,
                        const char** failedStep) {
    TarvoBased::FileSave save(path);
    const int fd = save.fd() >= 0 ? ::dup(save.fd()) : -1;
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        const int error = save.fd() < 0 ? save.error() : errno;
        if (fd >= 0) {
            ::close(fd);
        }
        *failedStep = "file_create";
        return error;
    }
    errno = 0;
    bool written = false;
    try {
        written = write(file) && std::fflush(file) == 0;
    } catch (...) {
        std::fclose(file);
        throw;
    }
    const int writeError = errno != 0 ? errno : EIO;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        *failedStep = "file_write";
        return writeError;
    }
    const int error = save.commit();
    if (error != 0) {
        *failedStep = "file_write";
    }
    return error;
}

}  // namespace enginecommon
