// A child process of a test, forked to run a function of the test's own:
// waited for with a limit, and killed and reaped on every way out of the
// test (a failed ASSERT_* returns at once), so no child outlives its test
// and no wait lasts for ever.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace TestSupport {

class ChildProcess {
public:
    // Forks; the child runs body and ends with _exit and the value body
    // returns (125 when it throws), never returning into the test.
    explicit ChildProcess(const std::function<int()>& body);
    // Kills the child (SIGKILL) when it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the fork failed.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits limitMs at most for the child to end; true when it ended
    // (now or before). A child still running at the limit is killed and
    // reaped, and false returned: describe() then says so.
    bool wait(int limitMs);
    // After wait: how the child ended.
    bool exitedWith(int code) const;
    bool killedBy(int signal) const;
    // After wait: the code it exited with; -1 when it did not exit.
    int exitCode() const;
    // How it ended, for a failure message ("exited with 3", "killed by
    // signal 9", "still running after 60 s, killed", "not started").
    std::string describe() const;

private:
    void killAndReap();

    pid_t pid_ = -1;
    bool reaped_ = false;
    bool timedOut_ = false;
    int limitMs_ = 0;
    int status_ = 0;
};

// Runs body in a child process that then kills itself (SIGKILL), as a
// program ends when it is killed: what body answered ("" when the child
// could not be made).
std::string saidByAKilledChild(const std::function<std::string()>& body);

}  // namespace TestSupport
