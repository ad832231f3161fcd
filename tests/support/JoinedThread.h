// A thread of a test that is joined on every way out of the test. A failed
// ASSERT_* returns from a GoogleTest case at once, and an std::thread still
// joinable when it goes ends the whole test binary (std::terminate), so a
// test that runs work on a thread of its own holds it in one of these.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace TestSupport {

class JoinedThread {
public:
    // Runs body on a new thread. release, when given, is called when the
    // object ends before its thread was joined (the test returned early),
    // to let go a thread the test holds (a pause it keeps up, an event the
    // thread waits for); then the thread is joined.
    explicit JoinedThread(std::function<void()> body, std::function<void()> release = {})
        : release_(std::move(release)), thread_([this, body = std::move(body)] { run(body); }) {}
    ~JoinedThread() {
        if (thread_.joinable()) {
            if (release_) {
                release_();
            }
            thread_.join();
        }
    }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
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

    std::function<void()> release_;
    std::string error_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: starts once the members above are made
};

}  // namespace TestSupport
