// The test process's standard error sent into a file for the life of the
// object, so that a test can read what was printed there meanwhile.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace TestSupport {

class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const std::string& path)
        : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        std::fflush(stderr);
        saved_ = file_ >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        taken_ = saved_ >= 0 && ::dup2(file_, STDERR_FILENO) >= 0;
    }
    ~StandardErrorToFile() {
        std::fflush(stderr);
        if (taken_) {
            ::dup2(saved_, STDERR_FILENO);
        }
        for (int fd : {saved_, file_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;
    bool taken() const { return taken_; }

private:
    int file_;
    int saved_ = -1;
    bool taken_ = false;
};

}  // namespace TestSupport
