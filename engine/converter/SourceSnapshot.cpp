/*
 * Keeps a descriptor and its first fstat result, then compares both the descriptor and the path
 * with that result when asked for a change. A descriptor of -1 makes change() return an empty
 * text.
 */
#include "SourceSnapshot.h"

#include <fcntl.h>
#include <unistd.h>

namespace kovrane {

SourceSnapshot::SourceSnapshot(const std::string& path) : path_(path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then turns
    // away.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0 && (::fstat(fd_, &at_) != 0 || !S_ISREG(at_.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

SourceSnapshot::~SourceSnapshot() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string SourceSnapshot::change() const {
    struct stat now {};
    if (fd_ < 0 || ::fstat(fd_, &now) != 0) {
        return "";
    }
    if (now.st_size != at_.st_size) {
        return std::string(now.st_size > at_.st_size ? "it grew" : "it shrank") + " from " +
               std::to_string(at_.st_size) + " to " + std::to_string(now.st_size) + " bytes";
    }
    // Seconds alone would miss a same-size write within one second.
    if (now.st_mtim.tv_sec != at_.st_mtim.tv_sec || now.st_mtim.tv_nsec != at_.st_mtim.tv_nsec) {
        return "it was written to (its modification time changed)";
    }
    struct stat named {};
    if (::stat(path_.c_str(), &named) == 0 &&
        (named.st_dev != at_.st_dev || named.st_ino != at_.st_ino)) {
        return "another file took its name";
    }
    return "";
}

}  // namespace kovrane
