// What a preloaded shim that holds a thread tells its test: a line added to
// the file the environment names.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Appends text to the file named by the environment's variable (nothing
// where it names none).
inline void appendHoldNote(const char* variable, const char* text) {
    const char* path = std::getenv(variable);
    if (path == nullptr) {
        return;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, text, std::strlen(text));
        ::close(fd);
    }
}
