// Template part of BenchKit.h.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>

namespace BenchKit {

// Waits for the child pid, started at start, and measures it as inChild
// says.
Measure awaitChild(pid_t pid, std::chrono::steady_clock::time_point start, bool watchThreads);

template <class Body>
Measure inChild(Body body, bool watchThreads) {
    if (interrupted() != 0) {
        return Measure();
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return Measure();
    }
    if (pid == 0) {
        releaseInterrupts();
        _exit(body() ? 0 : 1);
    }
    return awaitChild(pid, start, watchThreads);
}

}  // namespace BenchKit
