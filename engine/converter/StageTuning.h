/*
 * Offers integer settings from the environment and a relative rise in the calling thread's nice
 * value.
 */
#pragma once
#include <cerrno>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
namespace kovrane {
inline int tuned(const char* name, int value) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : value;
}
inline void lowerThisThread(int steps) {
    if (steps <= 0) return;
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    // getpriority can return -1 as a real nice value, so only errno tells failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0) setpriority(PRIO_PROCESS, tid, now + steps);
}
}  // namespace kovrane
