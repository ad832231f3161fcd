/*
 * Forks a child to run a given function and keeps the record of its end. The constructor forks,
 * wait polls and stores the status, and the query methods decode it. Once reaped_ is set, the
 * process id is neither waited for nor signalled again; timedOut_ keeps the queries from reading
 * the status as the child's own end. saidByAKilledChild adds a pipe to bring text back from a
 * child that dies by SIGKILL.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace TestSupport {

ChildProcess::ChildProcess(const std::function<int()>& body) {
    pid_ = ::fork();
    // The child must end inside this block: _exit skips the exit handlers and stdio buffers copied
    // from the parent, which would otherwise run or be written twice.
    if (pid_ == 0) {
        int code = 125;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
}

ChildProcess::~ChildProcess() {
    killAndReap();
}

bool ChildProcess::wait(int limitMs) {
    if (pid_ <= 0) {
        return false;
    }
    if (reaped_) {
        return !timedOut_;
    }
    limitMs_ = limitMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // WNOHANG gives 0 while the child runs, so the loop goes on to the deadline; even a limit
        // of 0 looks once.
        const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
        if (ended == pid_) {
            reaped_ = true;
            return true;
        }
        if (ended < 0 && errno != EINTR) {
            // Not a child of this process any more: nothing to say of its end.
            status_ = -1;
            reaped_ = true;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Set before killAndReap, which then leaves status_ alone, so our SIGKILL is not taken
            // for the child's own end.
            timedOut_ = true;
            killAndReap();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::exitedWith(int code) const {
    return reaped_ && !timedOut_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code;
}

int ChildProcess::exitCode() const {
    return reaped_ && !timedOut_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::killedBy(int signal) const {
    return reaped_ && !timedOut_ && WIFSIGNALED(status_) && WTERMSIG(status_) == signal;
}

std::string ChildProcess::describe() const {
    if (pid_ <= 0) {
        return "not started";
    }
    if (timedOut_) {
        return "still running after " + std::to_string(limitMs_ / 1000) + " s, killed";
    }
    if (!reaped_) {
        return "not waited for";
    }
    if (WIFEXITED(status_)) {
        return "exited with " + std::to_string(WEXITSTATUS(status_));
    }
    if (WIFSIGNALED(status_)) {
        return "killed by signal " + std::to_string(WTERMSIG(status_));
    }
    return "ended with status " + std::to_string(status_);
}

void ChildProcess::killAndReap() {
    if (pid_ <= 0 || reaped_) {
        return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut_) {
        status_ = status;
    }
    reaped_ = true;
}

}  // namespace TestSupport

namespace TestSupport {

std::string saidByAKilledChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return "";
    }
    std::string said;
    {
        ChildProcess child([&] {
            ::close(fds[0]);
            const std::string answer = body();
            (void)!::write(fds[1], answer.data(), answer.size());
            ::close(fds[1]);
            ::raise(SIGKILL);
            return 0;
        });
        ::close(fds[1]);
        // With the parent's write end closed, read returns 0 once the child is gone. Reading
        // before the wait lets an answer larger than the pipe's buffer through.
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            said.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        // A body that throws exits with 125 instead of dying by SIGKILL, so it yields "".
        if (!child.wait(60000) || !child.killedBy(SIGKILL)) {
            said.clear();
        }
    }
    return said;
}

}  // namespace TestSupport
