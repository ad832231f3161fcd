// Synchronisation primitives of the base library: a recursive mutex with a
// time-out and its scope lock, critical sections with their scope lock, an
// event, interlocked counters, a periodic timer and a sleep.
//
// Every object here may be shared between threads; the wrappers add no
// locking of their own beyond the primitive they wrap. The mutex and the
// critical sections are recursive for their owning thread and remember that
// owner, so a release by any other thread is refused instead of corrupting
// the lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace TarvoBased {

// ---- Mutex -------------------------------------------------------------------

// An unnamed recursive mutex. Not copyable. Destroying it while another
// thread holds it is a programming error; when the destroying thread itself
// still holds it, the holds are given back first.
class CXMutex {
public:
    CXMutex();
    virtual ~CXMutex();
    CXMutex(const CXMutex&) = delete;
    CXMutex& operator=(const CXMutex&) = delete;

    // Waits up to ms milliseconds for the mutex (any negative value waits
    // without limit, 0 only tries). True when the calling thread now holds
    // it, once more for each successful call; false on time-out or when the
    // system refuses the lock.
    bool Lock(int ms);

    // Gives back one hold of the calling thread. False, with nothing changed,
    // when the calling thread does not hold the mutex.
    bool Unlock();

private:
    std::recursive_timed_mutex mutex_;
    // Written only by the holder; read by any thread to test ownership.
    std::atomic<std::thread::id> owner_;
    int depth_ = 0;
};

// Holds a CXMutex for its scope, waiting without limit. A null mutex makes
// both construction and destruction do nothing. When the mutex cannot be
// taken the failure is written to the runtime logger and the constructor
// throws CBaseException ERR_UNEXPECTED "Lock mutex failed", so the guarded
// code never runs without the lock.
class CXMutexLocker {
public:
    explicit CXMutexLocker(CXMutex* mutex);
    ~CXMutexLocker();
    CXMutexLocker(const CXMutexLocker&) = delete;
    CXMutexLocker& operator=(const CXMutexLocker&) = delete;

private:
    CXMutex* mutex_;
};

// ---- Critical sections -------------------------------------------------------

// A heap-allocated recursive lock handled through a plain pointer. The
// creator owns it and frees it with delete_critical_section.
struct critical_section;

// A new, free critical section. Throws CBaseException ERR_UNEXPECTED
// "Unexpected error" when the system cannot set it up.
critical_section* create_critical_section();

// Frees the section; it must not be held by any thread. A null pointer
// throws ERR_BAD_POINTER "Bad pointer".
void delete_critical_section(critical_section* section);

// Waits without limit for the section (recursive for its owner), or gives
// back one hold of the calling thread. A null pointer throws ERR_BAD_POINTER
// "Bad pointer"; a system failure, or leaving a section the calling thread
// does not hold, throws ERR_UNEXPECTED "Unexpected error".
void enter_critical_section(critical_section* section);
void leave_critical_section(critical_section* section);

// Holds a critical section for its scope; a null section is skipped. The
// constructor throws what enter_critical_section throws.
class CCriticalSectionLocker {
public:
    explicit CCriticalSectionLocker(critical_section* section);
    ~CCriticalSectionLocker();
    CCriticalSectionLocker(const CCriticalSectionLocker&) = delete;
    CCriticalSectionLocker& operator=(const CCriticalSectionLocker&) = delete;

private:
    critical_section* section_;
};

// ---- Event -------------------------------------------------------------------

// An unnamed event. An auto-reset event lets one Wait through per Set and
// clears itself; a manual-reset event stays signalled until Reset. Not
// copyable. Destruction closes it. Close must not race other calls on the
// same object; every other call may come from any thread.
class CXEvent {
public:
    // Throws CBaseException ERR_UNEXPECTED "Create event object failed:
    // Win32 error code: <errno>" when the system refuses.
    CXEvent(bool autoReset, bool initiallySignalled);
    ~CXEvent();
    CXEvent(const CXEvent&) = delete;
    CXEvent& operator=(const CXEvent&) = delete;

    // Signal or clear the event; false once the event is closed.
    bool Set();
    bool Reset();

    // True when the event was signalled within ms milliseconds (negative
    // waits without limit, 0 only tests). An auto-reset event is cleared by
    // the Wait that sees it. False at once when the event is closed.
    bool Wait(int ms);

    // Releases the event; false when it was already closed.
    bool Close();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// ---- Interlocked counters ----------------------------------------------------
// Sequentially consistent operations on an int that several threads share.
// A null pointer throws CBaseException ERR_BAD_POINTER "Bad pointer".

// Add or subtract one; return the new value.
int atomic_increment(volatile int* value);
int atomic_decrement(volatile int* value);
// The current value.
int atomic_read(volatile int* value);
// Stores newValue and returns newValue itself, not the previous content.
int atomic_exchange(volatile int* value, int newValue);

// ---- Periodic timer ----------------------------------------------------------

// Called on each tick with the user pointer given at start; the result is
// ignored. Runs on the timer's own thread, concurrently with its creator.
using periodic_timer_callback = int (*)(void* user);

// A running periodic timer; owned by the caller until stop_periodic_timer.
struct periodic_timer;

// Starts a timer that calls callback(user) every period milliseconds on a
// thread of its own. Null when the period is not positive, the callback is
// null or no thread can be started. An exception escaping the callback is
// logged to the runtime logger and swallowed.
periodic_timer* start_periodic_timer(int period, periodic_timer_callback callback, void* user);

// Stops and frees the timer; null is ignored. Called from any other thread it
// returns only after the last tick has finished, so the user data may go
// right after. Called from the timer's own callback it stops further ticks
// and the timer is freed when that callback returns.
void stop_periodic_timer(periodic_timer* timer);

// ---- Sleep -------------------------------------------------------------------

// Suspends the calling thread for ms milliseconds; 0 or less only yields.
void sleep_ms(int ms);

}  // namespace TarvoBased
