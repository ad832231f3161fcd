/*
 * Wraps the standard threading primitives so that most failures surface as a false result or a
 * TARVO_THROW error. The critical sections are built on CXMutex, and both scope lockers take the
 * lock in the constructor and give it back in the destructor. CXEvent and the periodic timer each
 * keep a flag, a mutex and a condition variable in a block held by shared_ptr. A timer runs from
 * start_periodic_timer through runTimer on its own thread until stop_periodic_timer sets the stop
 * flag, wakes the thread and frees the record.
 */
#include "sysutils_sync.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <string>
#include <system_error>

#include "BaseException.h"
#include "TarvoRuntime.h"

namespace TarvoBased {

namespace {

constexpr int kLogError = 4;

// The caller passes its own __LINE__, because the macro used in here would name this helper
// instead of the failing place.
void logError(int line, const char* text) {
    std::string location = std::string(__FILE__) + ":" + std::to_string(line);
    GetTarvoLogger()->Write(kLogError, location.c_str(), text, 0, 0);
}

template <class T>
void requirePointer(T* pointer) {
    if (!pointer) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
}

}  // namespace

// ---- CXMutex -----------------------------------------------------------------

CXMutex::CXMutex() : owner_(std::thread::id()) {}

CXMutex::~CXMutex() {
    // Destroying a held std mutex is undefined; the holder may end it safely.
    if (owner_.load() == std::this_thread::get_id()) {
        // The recursive mutex needs one unlock for each successful lock, so a depth of 3 takes
        // three rounds.
        while (depth_ > 0) {
            --depth_;
            mutex_.unlock();
        }
        owner_.store(std::thread::id());
    }
}

bool CXMutex::Lock(int ms) {
    try {
        if (ms < 0) {
            mutex_.lock();
        } else if (!mutex_.try_lock_for(std::chrono::milliseconds(ms))) {
            return false;
        }
    } catch (const std::system_error&) {
        // A lock refused by the system looks like a time-out to the caller; owner_ and depth_ are
        // untouched on both paths.
        return false;
    }
    // From here the calling thread holds the mutex, so depth_ is ours.
    if (depth_ == INT_MAX) {
        // Gives back just the hold taken above, so the earlier holds and their count still agree.
        mutex_.unlock();
        return false;
    }
    // The owner is recorded on the outermost hold only; nested locks come from the same thread and
    // just raise the count.
    if (depth_ == 0) {
        owner_.store(std::this_thread::get_id());
    }
    ++depth_;
    return true;
}

bool CXMutex::Unlock() {
    // Only the holder can find its own id here, so a foreign thread is refused
    // before it touches the mutex.
    if (owner_.load() != std::this_thread::get_id()) {
        return false;
    }
    // Owner and depth must be updated before the real unlock; afterwards another thread may
    // already hold the mutex and be writing both. After two Locks, the first Unlock leaves depth 1
    // and the owner in place, the second reaches 0 and clears it.
    if (--depth_ == 0) {
        owner_.store(std::thread::id());
    }
    mutex_.unlock();
    return true;
}

CXMutexLocker::CXMutexLocker(CXMutex* mutex) : mutex_(mutex) {
    if (mutex_ && !mutex_->Lock(-1)) {
        logError(__LINE__, "CXMutexLocker: Lock(-1) failed; the guarded code is not run");
        TARVO_THROW(ERR_UNEXPECTED, "Lock mutex failed");
    }
}

CXMutexLocker::~CXMutexLocker() {
    if (mutex_) {
        mutex_->Unlock();
    }
}

// ---- Critical sections -------------------------------------------------------

struct critical_section {
    CXMutex mutex;
};

critical_section* create_critical_section() {
    try {
        // A std::bad_alloc from new is not translated and reaches the caller as it is.
        return new critical_section();
    } catch (const std::system_error&) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

void delete_critical_section(critical_section* section) {
    requirePointer(section);
    delete section;
}

void enter_critical_section(critical_section* section) {
    requirePointer(section);
    if (!section->mutex.Lock(-1)) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

void leave_critical_section(critical_section* section) {
    requirePointer(section);
    if (!section->mutex.Unlock()) {
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

CCriticalSectionLocker::CCriticalSectionLocker(critical_section* section) : section_(section) {
    if (section_) {
        enter_critical_section(section_);
    }
}

CCriticalSectionLocker::~CCriticalSectionLocker() {
    if (section_) {
        // Calls Unlock directly and ignores the result, since leave_critical_section can throw and
        // an exception leaving a destructor ends the process.
        section_->mutex.Unlock();
    }
}

// ---- CXEvent -----------------------------------------------------------------

struct CXEvent::State {
    std::mutex mutex;
    std::condition_variable signal;
    // Guarded by mutex. It is a flag and not a count, so two Sets before any Wait release a single
    // auto-reset waiter.
    bool signalled;
    bool autoReset;
};

CXEvent::CXEvent(bool autoReset, bool initiallySignalled) {
    try {
        state_ = std::make_shared<State>();
    } catch (const std::system_error& e) {
        std::string text =
            "Create event object failed: Win32 error code: " + std::to_string(e.code().value());
        TARVO_THROW(ERR_UNEXPECTED, text.c_str());
    }
    state_->signalled = initiallySignalled;
    state_->autoReset = autoReset;
}

CXEvent::~CXEvent() = default;

bool CXEvent::Set() {
    // The local copy keeps the state alive until this call returns; Reset and Wait do the same.
    std::shared_ptr<State> state = state_;
    if (!state) {
        return false;
    }
    {
        // Changing the flag under the mutex keeps a waiter from testing it, missing the
        // notification and then going to sleep.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->signalled = true;
    }
    // One waiter is enough for auto-reset, as the first to wake clears the flag again.
    if (state->autoReset) {
        state->signal.notify_one();
    } else {
        state->signal.notify_all();
    }
    return true;
}

bool CXEvent::Reset() {
    std::shared_ptr<State> state = state_;
    if (!state) {
        return false;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->signalled = false;
    return true;
}

bool CXEvent::Wait(int ms) {
    std::shared_ptr<State> state = state_;
    if (!state) {
        return false;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    // The predicate is tested before sleeping and after each wake-up, so an earlier Set is noticed
    // and a spurious wake-up is not taken for a signal.
    auto signalled = [&state] { return state->signalled; };
    if (ms < 0) {
        state->signal.wait(lock, signalled);
    } else if (!state->signal.wait_for(lock, std::chrono::milliseconds(ms), signalled)) {
        return false;
    }
    // Still under the lock, so no second waiter can see the same signal.
    if (state->autoReset) {
        state->signalled = false;
    }
    return true;
}

bool CXEvent::Close() {
    if (!state_) {
        return false;
    }
    state_.reset();
    return true;
}

// ---- Interlocked counters ----------------------------------------------------

int atomic_increment(volatile int* value) {
    requirePointer(value);
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int atomic_decrement(volatile int* value) {
    requirePointer(value);
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int atomic_read(volatile int* value) {
    requirePointer(value);
    return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}

int atomic_exchange(volatile int* value, int newValue) {
    requirePointer(value);
    __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
    return newValue;
}

// ---- Periodic timer ----------------------------------------------------------

namespace {

// Shared by the record and its thread, so a timer stopped from inside its own
// callback can free the record while the thread finishes the tick.
struct TimerState {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::chrono::milliseconds period{0};
    periodic_timer_callback callback = nullptr;
    void* user = nullptr;
};

void runTimer(std::shared_ptr<TimerState> state) {
    using Clock = std::chrono::steady_clock;
    // Ticks are scheduled from the previous due time, not from the callback's end, so callback run
    // time does not add up as drift.
    Clock::time_point next = Clock::now() + state->period;
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        if (state->wake.wait_until(lock, next, [&state] { return state->stop; })) {
            return;
        }
        // The callback runs unlocked because it may call stop_periodic_timer, which takes this
        // same mutex.
        lock.unlock();
        try {
            state->callback(state->user);
        } catch (const std::exception& e) {
            logError(__LINE__, (std::string("periodic timer callback threw: ") + e.what()).c_str());
        } catch (...) {
            logError(__LINE__, "periodic timer callback threw an unknown exception");
        }
        lock.lock();
        // A tick that ran late does not cause a burst of catch-up ticks.
        next += state->period;
        Clock::time_point now = Clock::now();
        // With a period of 100, a tick due at 100 that ends at 130 is followed by one at 200; if
        // it ends at 350, the next is due at 450.
        if (next <= now) {
            next = now + state->period;
        }
    }
}

}  // namespace

struct periodic_timer {
    std::shared_ptr<TimerState> state;
    // Must be joined or detached before the record is deleted, or std::thread's destructor
    // terminates the process.
    std::thread thread;
};

periodic_timer* start_periodic_timer(int period, periodic_timer_callback callback, void* user) {
    if (period <= 0 || !callback) {
        return nullptr;
    }
    try {
        std::unique_ptr<periodic_timer> timer(new periodic_timer());
        timer->state = std::make_shared<TimerState>();
        timer->state->period = std::chrono::milliseconds(period);
        timer->state->callback = callback;
        timer->state->user = user;
        // The thread starts last because runTimer reads period before locking, so the fields must
        // be filled by now. If anything here throws, unique_ptr frees the record.
        timer->thread = std::thread(runTimer, timer->state);
        return timer.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void stop_periodic_timer(periodic_timer* timer) {
    if (!timer) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(timer->state->mutex);
        timer->state->stop = true;
    }
    timer->state->wake.notify_all();
    // A thread cannot join itself, so a stop from inside the callback detaches; runTimer's own
    // shared_ptr keeps the state valid after the record is deleted.
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        timer->thread.detach();
    } else {
        timer->thread.join();
    }
    delete timer;
}

// ---- Sleep -------------------------------------------------------------------

void sleep_ms(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace TarvoBased
