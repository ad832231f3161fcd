// Preloaded into convert_bench to hold a conversion until its source has
// grown, so that a source still being written is sure to grow while it is
// converted, however busy the machine: with GROWTH_HOLD=<name> and
// GROWTH_HOLD_FILE=<path>, a thread that gives itself the name <name>
// (pthread_setname_np: "kv-reader", which a task's reading starts on after
// the task opened its source) waits there until the file at <path> holds
// more bytes than when the wait began; at most GROWTH_HOLD_LIMIT_MS
// milliseconds (60000 unless set). Each hold is told in the file
// GROWTH_HOLD_NOTE, a line of its own: "grew" or "did not grow".
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "HoldNote.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

off_t sizeOf(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_size : -1;
}

void note(const char* text) {
    appendHoldNote("GROWTH_HOLD_NOTE", text);
}

void holdUntilGrown(const char* name) {
    const char* held = std::getenv("GROWTH_HOLD");
    const char* file = std::getenv("GROWTH_HOLD_FILE");
    if (held == nullptr || file == nullptr || name == nullptr || std::strcmp(held, name) != 0) {
        return;
    }
    const char* limit = std::getenv("GROWTH_HOLD_LIMIT_MS");
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(limit != nullptr ? std::atol(limit) : 60000);
    const off_t before = sizeOf(file);
    while (sizeOf(file) <= before) {
        if (std::chrono::steady_clock::now() >= until) {
            note("did not grow\n");
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
    note("grew\n");
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int pthread_setname_np(pthread_t thread, const char* name) {
    if (pthread_equal(thread, pthread_self())) {
        holdUntilGrown(name);
    }
    using Fn = int (*)(pthread_t, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "pthread_setname_np"))(thread, name);
}

}  // extern "C"
