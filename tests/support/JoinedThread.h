// A thread of a test that is joined on every way out of the test. A failed
// ASSERT_* returns from a GoogleTest case at once, and an std::thread still
// joinable when it goes ends the whole test binary (std::terminate), so a
// test that runs work on a thread of its own holds it in one of these.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace TestSupport {

class JoinedThread {
public:
    // How long a thread may take to end once it is joined.
    static constexpr int kEndLimitMs = 120000;

    // Runs body on a new thread. release, when given, is called when the
    // object ends before its thread was joined (the test returned early),
    // to let go a thread the test holds (a pause it keeps up, an event the
    // thread waits for): again and again until the thread has ended, as one
    // call may reach another thread of the test first. Then the thread is
    // joined. A thread that does not end within kEndLimitMs cannot be left
    // behind (it uses the test's objects), nor waited for without end: the
    // test program then says so and exits.
    explicit JoinedThread(std::function<void()> body, std::function<void()> release = {})
        : release_(std::move(release)), thread_([this, body = std::move(body)] { run(body); }) {}
    ~JoinedThread() {
        if (!thread_.joinable()) {
            return;
        }
        if (!waitForEnd(kEndLimitMs, true)) {
            std::fprintf(stderr,
                         "A thread of the test did not end within %d s of being let go: the "
                         "test program cannot go on safely and exits\n",
                         kEndLimitMs / 1000);
            std::fflush(stderr);
            std::_Exit(1);
        }
        thread_.join();
    }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    // Waits limitMs at most for the thread to end and joins it; false when
    // it did not end (it is then let go and joined when the object ends).
    [[nodiscard]] bool join(int limitMs = kEndLimitMs) {
        if (!thread_.joinable()) {
            return true;
        }
        if (!waitForEnd(limitMs, false)) {
            return false;
        }
        thread_.join();
        return true;
    }
    // Whether the body has returned (or thrown), for a wait that should
    // not outlast the thread.
    bool finished() const { return finished_.load(); }
    // After join: what the body threw (an exception leaving a thread would
    // end the binary, so it is kept here), "" when it returned.
    const std::string& error() const { return error_; }

private:
    void run(const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            error_ = std::string("threw: ") + e.what();
        } catch (...) {
            error_ = "threw something that is no std::exception";
        }
        finished_ = true;
    }
    bool waitForEnd(int limitMs, bool releasing) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!finished_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            if (releasing && release_) {
                release_();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::function<void()> release_;
    std::string error_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: starts once the members above are made
};

}  // namespace TestSupport
