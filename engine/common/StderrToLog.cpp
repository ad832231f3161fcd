/*
 * Swaps the process's standard error for an in-memory file and replays its content into the log.
 * The outermost object on a thread holds the mutex from constructor to destructor, even when the
 * capture could not be set up, so both must run on the same thread.
 */
#include "StderrToLog.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <sstream>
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

// Captures the calling thread holds: one inside another passes through.
thread_local int held = 0;

}  // namespace

StderrToLog::StderrToLog(const char* library) : library_(library) {
    // The mutex is not recursive: locking it again on this thread would deadlock.
    if (held++ > 0) {
        return;
    }
    captureMutex().lock();
    outer_ = true;
    // Text buffered earlier must reach the old stream, not the capture.
    std::fflush(stderr);
    captured_ = ::memfd_create("stderr", MFD_CLOEXEC);
    if (captured_ < 0) {
        return;
    }
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(captured_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) {
            ::close(saved_);
            // Tells the destructor that nothing was redirected.
            saved_ = -1;
        }
    }
}

StderrToLog::~StderrToLog() {
    --held;
    if (!outer_) {
        return;
    }
    if (saved_ >= 0) {
        // Pushes out buffered text while the descriptor still leads to the capture.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        const off_t size = ::lseek(captured_, 0, SEEK_END);
        std::string text(static_cast<std::size_t>(size > 0 ? std::min(size, kMaxLoggedBytes) : 0),
                         '\0');
        if (!text.empty() && ::pread(captured_, &text[0], text.size(), 0) > 0) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty()) {
                    writeLog(library_, kWarning, line);
                }
            }
        }
    }
    if (captured_ >= 0) {
        ::close(captured_);
    }
    // Released last, once the old standard error is back.
    captureMutex().unlock();
}

}  // namespace enginecommon
