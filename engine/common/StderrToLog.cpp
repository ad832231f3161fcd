#include "StderrToLog.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "LibraryLog.h"

namespace enginecommon {
namespace {

constexpr int kWarning = 3;
// Lines past this many bytes of one capture are left out of the log.
constexpr off_t kMaxLoggedBytes = 64 * 1024;

std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

StderrToLog::StderrToLog(const char* library) : library_(library) {
    captureMutex().lock();
    std::fflush(stderr);
    captured_ = ::memfd_create("stderr", MFD_CLOEXEC);
    if (captured_ < 0) {
        return;
    }
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(captured_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) {
            ::close(saved_);
            saved_ = -1;
        }
    }
}

StderrToLog::~StderrToLog() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        const off_t size = ::lseek(captured_, 0, SEEK_END);
        std::string text(static_cast<std::size_t>(size > 0 ? std::min(size, kMaxLoggedBytes) : 0),
                         '\0');
        if (!text.empty() && ::pread(captured_, &text[0], text.size(), 0) > 0) {
            std::size_t from = 0;
            for (std::size_t end = text.find('\n'); from < text.size();
                 end = text.find('\n', from)) {
                const std::string line =
                    text.substr(from, end == std::string::npos ? std::string::npos : end - from);
                if (!line.empty() && line.find('\0') == std::string::npos) {
                    writeLog(library_, kWarning, line);
                }
                from = end == std::string::npos ? text.size() : end + 1;
            }
        }
    }
    if (captured_ >= 0) {
        ::close(captured_);
    }
    captureMutex().unlock();
}

}  // namespace enginecommon
