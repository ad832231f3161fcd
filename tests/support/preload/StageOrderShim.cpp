// Preloaded into a test process to run the converter's stage threads in a
// chosen order, as a busy machine may at its worst: with STAGE_HOLD=<name>
// and STAGE_HOLD_UNTIL=<name>, a thread that gives itself the name <hold>
// (pthread_setname_np, which every stage thread calls as it starts:
// "kv-sound-encode") waits there until a thread named <until> has started
// and every thread so named has ended; at most STAGE_HOLD_LIMIT_MS
// milliseconds (60000 unless set). Each hold is told in the file
// STAGE_HOLD_NOTE, a line of its own: "held" when the threads named
// <until> had ended, "not held" when the limit came first.
#include <dlfcn.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "HoldNote.h"

namespace {

std::mutex mutex;
std::condition_variable changed;
int started = 0;  // threads named <until>
int running = 0;

pthread_key_t endKey;
pthread_once_t keyOnce = PTHREAD_ONCE_INIT;

void untilThreadEnded(void*) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
    }
    changed.notify_all();
}

void makeKey() {
    pthread_key_create(&endKey, untilThreadEnded);
}

bool named(const char* variable, const char* name) {
    const char* value = std::getenv(variable);
    return value != nullptr && name != nullptr && std::strcmp(value, name) == 0;
}

void note(const char* text) {
    appendHoldNote("STAGE_HOLD_NOTE", text);
}

// Called on the thread that names itself.
void orderThread(const char* name) {
    if (named("STAGE_HOLD_UNTIL", name)) {
        pthread_once(&keyOnce, makeKey);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++started;
            ++running;
        }
        // Any value but null makes the key's destructor run as the thread ends.
        pthread_setspecific(endKey, &endKey);
        changed.notify_all();
    }
    if (named("STAGE_HOLD", name)) {
        const char* limit = std::getenv("STAGE_HOLD_LIMIT_MS");
        const auto wait = std::chrono::milliseconds(limit != nullptr ? std::atol(limit) : 60000);
        std::unique_lock<std::mutex> lock(mutex);
        const bool held = changed.wait_for(lock, wait, [] { return started > 0 && running == 0; });
        lock.unlock();
        note(held ? "held\n" : "not held\n");
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int pthread_setname_np(pthread_t thread, const char* name) {
    if (pthread_equal(thread, pthread_self())) {
        orderThread(name);
    }
    using Fn = int (*)(pthread_t, const char*);
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "pthread_setname_np"))(thread, name);
}

}  // extern "C"
