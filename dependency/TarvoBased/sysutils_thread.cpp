/*
 * Parks a worker thread until its owner releases it, and runs child processes through fork and
 * execve. In CTarvoBasedThread, one mutex and one condition variable guard the hold count, the
 * flags and the exit code; threadMain waits for m_started, which Resume or the destructor sets. In
 * CTarvoBasedProcess, m_pid is 0 until start succeeds, and the operations that need a child check
 * that first. Wait and GetExitCode learn of the child's end through reap, which keeps the status
 * because the system delivers it once.
 */
#include "sysutils_thread.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sysutils_env.h"
#include "sysutils_path.h"
#include "sysutils_split.h"

extern char** environ;

namespace TarvoBased {

// ---- CTarvoBasedThread -----------------------------------------------------------

namespace {

// std::thread reports a refused thread as std::system_error; converting it here lets the
// constructor's initializer list throw the library's own exception type.
std::thread startThread(CTarvoBasedThread* owner, void (CTarvoBasedThread::*body)()) {
    try {
        return std::thread(body, owner);
    } catch (const std::system_error&) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

}  // namespace

// m_thread is the last member declared, so the lock, the condition variable and the flags exist
// before the new thread touches them. The thread parks instead of calling Run at once because the
// derived part of the object is not built yet.
CTarvoBasedThread::CTarvoBasedThread()
    : m_thread(startThread(this, &CTarvoBasedThread::threadMain)) {}

CTarvoBasedThread::~CTarvoBasedThread() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A thread still held would never end and the join below would hang. Setting m_discard
        // together with m_started releases it without calling Run, whose derived version is
        // already gone here.
        if (!m_started) {
            m_discard = true;
            m_started = true;
            m_changed.notify_all();
        }
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CTarvoBasedThread::threadMain() {
    bool discard;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers both a spurious wake-up and a Resume that came before this wait
        // began.
        m_changed.wait(lock, [this] { return m_started; });
        discard = m_discard;
    }
    int result = -1;
    if (!discard) {
        result = TARVO_BOUNDARY(-1, [this] { return Run(); });
    }
    // The error object belongs to this thread, so it must be copied here. Doing so before
    // m_running turns false means that whoever sees the thread ended also sees the finished
    // exception.
    m_exception.Assign(GetTarvoException());
    ReleaseTarvoException();
    std::lock_guard<std::mutex> lock(m_lock);
    m_exitCode = result;
    m_running = false;
    m_changed.notify_all();
}

int CTarvoBasedThread::Resume() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Holds start at 1. After one Suspend they are 2: the first Resume answers 2 and leaves the
    // thread held, the second answers 1 and starts the body, and later ones answer 0 and change
    // nothing.
    const int before = m_holds;
    if (m_holds > 0 && --m_holds == 0) {
        m_started = true;
        m_changed.notify_all();
    }
    return before;
}

int CTarvoBasedThread::Suspend() {
    std::lock_guard<std::mutex> lock(m_lock);
    // m_started stays true after the body returns, so an ended thread is refused as well.
    if (m_started) {
        GetTarvoException()->Set(ERR_BAD_STATE, "A running thread can't be suspended", __LINE__,
                                 __FILE__);
        return -1;
    }
    return m_holds++;
}

bool CTarvoBasedThread::IsSuspended() {
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_started;
}

bool CTarvoBasedThread::Wait(int ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait tests this before sleeping, so 0 ms simply asks for the present state.
    const auto ended = [this] { return !m_running; };
    if (ms < 0) {
        m_changed.wait(lock, ended);
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

bool CTarvoBasedThread::GetExitCode(unsigned* code) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running || !code) {
        return false;
    }
    *code = static_cast<unsigned>(m_exitCode);
    return true;
}

// ---- CTarvoBasedProcess ----------------------------------------------------------

namespace {

// The program's path: as given when it holds "/", else the first
// executable match along "PATH"; "" when there is none.
std::string findProgram(const std::string& name) {
    if (name.empty()) {
        return "";
    }
    if (name.find('/') != std::string::npos) {
        return ::access(name.c_str(), X_OK) == 0 ? name : "";
    }
    std::string path;
    if (!get_environment_variable("PATH", &path)) {
        path = "/usr/local/bin:/usr/bin:/bin";
    }
    for (const std::string& folder : split_string(path, ":")) {
        const std::string candidate = folder + "/" + name;
        // Directories usually carry execute permission too, so access alone would accept a folder
        // that has the program's name.
        if (::access(candidate.c_str(), X_OK) == 0 && !directory_exists(candidate.c_str())) {
            return candidate;
        }
    }
    return "";
}

// A pidfd becomes readable when its process ends, which lets Wait sleep with a time limit. With
// -1, Wait falls back to short sleeps.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

}  // namespace

CTarvoBasedProcess::CTarvoBasedProcess(const std::string& commandLine)
    : m_commandLine(commandLine) {}

CTarvoBasedProcess::~CTarvoBasedProcess() {
    if (m_pid == 0) {
        return;
    }
    if (!m_ended) {
        if (m_waitOnDestroy) {
            // A stopped child cannot end, so the blocking reap would hang. One SIGCONT is enough
            // for any number of holds, since stops do not nest.
            if (m_holds > 0) {
                ::kill(m_pid, SIGCONT);
            }
            reap(true);
        } else {
            // The child goes on alone; someone must still collect its end.
            const pid_t pid = m_pid;
            // The thread captures a copy of the pid because the object is gone before the child
            // ends.
            std::thread([pid] {
                int status;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
    }
}

void CTarvoBasedProcess::requireRun() const {
    if (m_pid == 0) {
        TARVO_THROW(ERR_BAD_STATE, "The process has not run");
    }
}

bool CTarvoBasedProcess::Run(bool suspended) {
    return start(suspended);
}

bool CTarvoBasedProcess::RunHidden(bool suspended) {
    return start(suspended);
}

bool CTarvoBasedProcess::start(bool suspended) {
    if (m_pid != 0) {
        TARVO_THROW(ERR_BAD_STATE, "The process has run already");
    }
    std::vector<std::string> arguments;
    if (parse_command_line(m_commandLine, arguments) == 0) {
        return false;
    }
    const std::string program = findProgram(arguments[0]);
    if (program.empty()) {
        return false;
    }
    // The pointers refer into arguments, which must stay unchanged until execve. All of this is
    // built before fork, since the child of a multithreaded process should not allocate memory
    // before its exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (pid == 0) {
        ::close(report[0]);
        if (suspended) {
            ::raise(SIGSTOP);
        }
        ::execve(program.c_str(), argv.data(), environ);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof(error));
        ::_exit(127);
    }
    ::close(report[1]);
    m_pid = pid;
    m_pidfd = openPidfd(pid);
    if (suspended) {
        int status;
        // WUNTRACED makes waitpid return once the child has stopped itself. Without this wait, an
        // early Resume could send SIGCONT before the stop and leave the child stopped.
        while (::waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        m_holds = 1;
        ::close(report[0]);
        return true;
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof(error));
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // Bytes in the pipe mean that execve failed. The child is collected so that no zombie stays,
    // and the fields are reset so that the object can be started again.
    if (got > 0) {
        reap(true);
        if (m_pidfd >= 0) {
            ::close(m_pidfd);
            m_pidfd = -1;
        }
        m_pid = 0;
        m_ended = false;
        return false;
    }
    return true;
}

int CTarvoBasedProcess::Suspend() {
    requireRun();
    const int before = m_holds;
    // The system keeps no stop count, so m_holds does. Two calls answer 0 and 1; then one Resume
    // answers 2 and leaves the child stopped, and the next answers 1 and continues it.
    if (!m_ended && ::kill(m_pid, SIGSTOP) == 0) {
        ++m_holds;
    }
    return before;
}

int CTarvoBasedProcess::Resume() {
    requireRun();
    const int before = m_holds;
    if (m_holds > 0 && --m_holds == 0 && !m_ended) {
        ::kill(m_pid, SIGCONT);
    }
    return before;
}

bool CTarvoBasedProcess::reap(bool block) {
    // Once collected, the pid may be given to another process, so it must not be waited for again.
    if (m_ended) {
        return true;
    }
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // 0 means that the child still runs (WNOHANG), -1 that the wait failed; both count as not
    // ended.
    if (done != m_pid) {
        return false;
    }
    m_ended = true;
    if (WIFEXITED(status)) {
        m_exitCode = unsigned(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        // Terminate's code counts only if SIGKILL really ended the child; one that exited first
        // keeps its own code. A death by signal 11 without Terminate gives 128 + 11 = 139.
        m_exitCode = m_terminated && WTERMSIG(status) == SIGKILL
                         ? m_terminateCode
                         : 128u + unsigned(WTERMSIG(status));
    }
    return true;
}

bool CTarvoBasedProcess::Wait(int ms) {
    requireRun();
    if (ms < 0) {
        return reap(true);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!reap(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The rest is cut to whole milliseconds, so less than 1 ms left counts as expired. As reap
        // runs first, 0 ms still checks once.
        if (left <= 0) {
            return false;
        }
        // The outcome of poll is ignored because the next reap decides. Without a pidfd the sleeps
        // last at most 10 ms each, so the end is noticed soon.
        if (m_pidfd >= 0) {
            pollfd ready{m_pidfd, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left));
        } else {
            ::usleep(static_cast<useconds_t>(std::min<long long>(left, 10) * 1000));
        }
    }
    return true;
}

bool CTarvoBasedProcess::Terminate(unsigned exitCode) {
    requireRun();
    if (m_ended) {
        return false;
    }
    m_terminated = true;
    m_terminateCode = exitCode;
    return ::kill(m_pid, SIGKILL) == 0;
}

bool CTarvoBasedProcess::GetExitCode(unsigned* code) {
    requireRun();
    if (!code || !reap(false)) {
        return false;
    }
    *code = m_exitCode;
    return true;
}

pid_t CTarvoBasedProcess::GetProcessHandle() {
    // Unlike the operations that use requireRun, this one turns the throw into a recorded error
    // and the answer 0.
    return TARVO_BOUNDARY(pid_t(0), [this] {
        if (m_pid == 0) {
            TARVO_THROW(ERR_EMPTY_OBJECT, "process handle is null");
        }
        return m_pid;
    });
}

}  // namespace TarvoBased
