// Template part of BenchKit.h.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace BenchKit {

// User plus system seconds of a resource usage record.
inline double cpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

template <class Body>
Measure inChild(Body body) {
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return m;
    }
    if (pid == 0) {
        releaseInterrupts();
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return m;
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.maxRssKb = usage.ru_maxrss;
    m.cpuSeconds = cpuSeconds(usage);
    return m;
}

}  // namespace BenchKit
