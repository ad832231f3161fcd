// A thread object whose body is a virtual operation, and a child process
// started from a command line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

#include "BaseException.h"

namespace TarvoBased {

// A thread that runs Run once it is resumed. It is created held: the body
// starts only after the first Resume. When it ends, the thread's error
// object (as Run left it, or with the exception that escaped Run) is copied
// into the object's exception, which GetException gives, and the thread's
// error object is released.
//
// Destroying an object whose thread never started ends that thread without
// running Run. Destroying one whose Run is still running waits for it; a
// derived class whose Run uses its own members must therefore Wait(-1) in
// its own destructor, before those members go.
//
// Resume, Wait and the destructor belong to the owner's thread;
// GetExitCode and GetException are meant for after the thread has ended.
class CTarvoBasedThread {
public:
    // Throws CBaseException ERR_UNEXPECTED "Unexpected error" when the
    // system refuses a new thread.
    CTarvoBasedThread();
    virtual ~CTarvoBasedThread();
    CTarvoBasedThread(const CTarvoBasedThread&) = delete;
    CTarvoBasedThread& operator=(const CTarvoBasedThread&) = delete;

    // The body; its result is the exit code. Runs on the new thread.
    virtual int Run() = 0;

    // Lowers the hold count by one and starts the body when it reaches 0;
    // answers the count before the call (0: it was running already).
    int Resume();
    // Before the start, adds one hold and answers the count before the call.
    // A running thread cannot be stopped where it is (it might hold a lock):
    // answers -1 with ERR_BAD_STATE recorded.
    int Suspend();
    // True when the thread has ended within ms milliseconds (-1: no limit).
    // A thread that was never resumed does not end.
    bool Wait(int ms);
    // False while the thread runs (or for a null code); otherwise writes the
    // exit code: Run's result, or -1 when Run threw.
    bool GetExitCode(unsigned* code);
    ITarvoException* GetException() { return &m_exception; }
    bool IsSuspended();
    std::thread::native_handle_type GetHandle() { return m_thread.native_handle(); }

private:
    void threadMain();

    CBaseException m_exception;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_holds = 1;
    bool m_started = false;
    bool m_discard = false;
    bool m_running = true;
    int m_exitCode = -1;
    std::thread m_thread;
};

// A child process started from a UTF-8 command line: the first argument
// names the program (looked up along "PATH" when it holds no "/"), the
// arguments are split as parse_command_line does. There is no window to
// show or hide here, so Run and RunHidden start the process the same way.
//
// Run, RunHidden, Suspend, Resume, Wait, Terminate and GetExitCode throw
// CBaseException ERR_BAD_STATE: a second start "The process has run
// already", the others before a start "The process has not run".
// One thread at a time.
class CTarvoBasedProcess {
public:
    explicit CTarvoBasedProcess(const std::string& commandLine);
    // When the process runs: with wait on destroy (the default) waits until
    // it ends (continuing it first when it is stopped); otherwise lets it go
    // on alone.
    virtual ~CTarvoBasedProcess();
    CTarvoBasedProcess(const CTarvoBasedProcess&) = delete;
    CTarvoBasedProcess& operator=(const CTarvoBasedProcess&) = delete;

    // Starts the process, stopped before it runs anything when suspended is
    // true. False when the program cannot be found or started (nothing
    // recorded).
    bool Run(bool suspended);
    bool RunHidden(bool suspended);
    // Stop and continue the process; the hold count before the call.
    int Suspend();
    int Resume();
    // True when the process ended within ms milliseconds (-1: no limit).
    bool Wait(int ms);
    // Kills the process; exitCode is what GetExitCode reports afterwards.
    bool Terminate(unsigned exitCode);
    // True with the code once the process has ended (a process ended by a
    // signal other than Terminate's reports 128 + the signal's number).
    bool GetExitCode(unsigned* code);
    // The process id; 0 with ERR_EMPTY_OBJECT "process handle is null"
    // recorded before a start.
    pid_t GetProcessHandle();
    void SetWaitOnDestroy(bool wait) { m_waitOnDestroy = wait; }

private:
    bool start(bool suspended);
    void requireRun() const;
    // Collects the ended child's status when it has ended; true then.
    bool reap(bool block);

    bool m_waitOnDestroy = true;
    pid_t m_pid = 0;
    int m_pidfd = -1;
    std::string m_commandLine;
    int m_holds = 0;
    bool m_ended = false;
    unsigned m_exitCode = 0;
    bool m_terminated = false;
    unsigned m_terminateCode = 0;
};

}  // namespace TarvoBased
