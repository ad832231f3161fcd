/*
 * Runs the mutex, critical section, event, atomic, timer and sleep helpers of sysutils_sync.h with
 * real threads. Recursive locks always let their owner in again, so whether a lock is held is
 * asked from a second thread that reports back. Expected events are awaited by polling with a long
 * deadline, while "nothing more happens" is checked after a short sleep. Threads and timers use
 * data on the test's stack, so they must be joined or stopped before the test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BaseException.h"
#include "JoinedThread.h"
#include "TestSupport.h"
#include "sysutils_sync.h"
#include "ThrowChecks.h"

using namespace TarvoBased;

namespace {

// Runs body on a fresh thread and returns its answer.
bool onOtherThread(const std::function<bool()>& body) {
    // A plain bool is enough because join makes the thread's write visible before it is read. An
    // exception must not leave body, as it would end the whole process.
    bool result = false;
    std::thread thread([&] { result = body(); });
    thread.join();
    return result;
}

// Lock(ms) from another thread, giving the mutex straight back when taken.
bool lockFromOtherThread(CXMutex& mutex, int ms) {
    return onOtherThread([&] {
        bool locked = mutex.Lock(ms);
        if (locked) {
            // The unlock has to happen on this same thread, since the mutex refuses it from any
            // other. Left locked, it would stay with a thread that has ended.
            mutex.Unlock();
        }
        return locked;
    });
}

// Polls until condition holds or a generous deadline passes.
bool eventually(const std::function<bool()>& condition) {
    return TestSupport::waitUntil(condition, 10000);
}

}  // namespace

TEST(CXMutex, RecursiveForOwnerAndFreeOnlyAfterLastUnlock) {
    CXMutex mutex;
    EXPECT_TRUE(mutex.Lock(-1));
    EXPECT_TRUE(mutex.Lock(-1));
    // Asked from this thread, Lock would succeed through recursion and prove nothing. Two locks
    // need two unlocks, so the probe must still fail after the first one.
    EXPECT_FALSE(lockFromOtherThread(mutex, 0));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(lockFromOtherThread(mutex, 0));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(lockFromOtherThread(mutex, 0));
    // Nothing left to give back.
    EXPECT_FALSE(mutex.Unlock());
}

TEST(CXMutex, TimedLockFailsWhileHeldElsewhereAndSucceedsOnRelease) {
    CXMutex mutex;
    ASSERT_TRUE(mutex.Lock(-1));
    EXPECT_FALSE(lockFromOtherThread(mutex, 30));

    // The flag is atomic because it is polled while the waiter runs; gotIt is plain because it is
    // read only after a successful join. Both are declared before the waiter and so outlive it.
    std::atomic<bool> waiting{false};
    bool gotIt = false;
    // However the case ends, the lock is given back and the waiter joined.
    TestSupport::JoinedThread waiter(
        [&] {
            waiting = true;
            gotIt = mutex.Lock(10000);
            if (gotIt) {
                mutex.Unlock();
            }
        },
        [&] { mutex.Unlock(); });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    // The flag is set just before the call to Lock, so this pause gives the waiter time to really
    // block. Without it the mutex could be free before the waiter tries, and no wake-up would be
    // tested.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(mutex.Unlock());
    ASSERT_TRUE(waiter.join()) << "the waiter did not end once the lock was free";
    EXPECT_TRUE(gotIt);
}

TEST(CXMutex, UnlockByNonOwnerIsRefusedAndKeepsTheLock) {
    CXMutex mutex;
    ASSERT_TRUE(mutex.Lock(-1));
    // The refused call must change neither the owner nor the count: the next probe finds the mutex
    // still held, and a single Unlock by the owner then frees it.
    EXPECT_FALSE(onOtherThread([&] { return mutex.Unlock(); }));
    EXPECT_FALSE(lockFromOtherThread(mutex, 0));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(lockFromOtherThread(mutex, 0));
}

TEST(CXMutexLocker, HoldsForItsScopeAndSkipsNull) {
    CXMutex mutex;
    {
        // A locker without a mutex does nothing, which lets callers lock optionally.
        CXMutexLocker none(nullptr);
        CXMutexLocker locker(&mutex);
        EXPECT_FALSE(lockFromOtherThread(mutex, 0));
    }
    EXPECT_TRUE(lockFromOtherThread(mutex, 0));
    EXPECT_FALSE(mutex.Unlock());
}

TEST(CriticalSection, NullPointerThrowsBadPointer) {
    // Where CXMutex answers false, these functions report misuse by throwing an exception with a
    // code.
    expectThrowsCode([] { enter_critical_section(nullptr); }, ERR_BAD_POINTER, "Bad pointer");
    expectThrowsCode([] { leave_critical_section(nullptr); }, ERR_BAD_POINTER, "Bad pointer");
    expectThrowsCode([] { delete_critical_section(nullptr); }, ERR_BAD_POINTER, "Bad pointer");
}

TEST(CriticalSection, RecursiveAndRefusesLeaveByNonOwner) {
    critical_section* section = create_critical_section();
    ASSERT_NE(section, nullptr);
    enter_critical_section(section);
    enter_critical_section(section);
    // The answer is false only if the call threw with ERR_UNEXPECTED; a normal return or another
    // code gives true and fails the check. The exception is caught inside because it must not
    // leave the thread.
    EXPECT_FALSE(onOtherThread([&] {
        try {
            leave_critical_section(section);
            return true;
        } catch (const CBaseException& e) {
            return e.GetCode() != ERR_UNEXPECTED;
        }
    }));
    leave_critical_section(section);
    leave_critical_section(section);
    // Two enters are matched by two leaves, so a third is refused just as it is for a thread that
    // never entered.
    expectThrowsCode([&] { leave_critical_section(section); }, ERR_UNEXPECTED, "Unexpected error");
    delete_critical_section(section);
}

TEST(CriticalSection, LockerExcludesOtherThreads) {
    critical_section* section = create_critical_section();
    long long shared = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            CCriticalSectionLocker locker(section);
            CCriticalSectionLocker again(section);
            CCriticalSectionLocker none(nullptr);
            // Splitting the increment around a yield makes a missing lock visible: if both threads
            // read 5, both write 6 and one step is lost. With exclusion, 2 * 20000 steps give
            // exactly 40000.
            long long seen = shared;
            std::this_thread::yield();
            shared = seen + 1;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared, 40000);
    // Every locker gave its hold back: another thread can enter.
    EXPECT_TRUE(onOtherThread([&] {
        enter_critical_section(section);
        leave_critical_section(section);
        return true;
    }));
    delete_critical_section(section);
}

TEST(CXEvent, AutoResetLetsOneWaiterThroughPerSet) {
    // The first argument selects automatic reset, the second the initial state. This event starts
    // unset and is cleared by each successful wait.
    CXEvent event(true, false);
    std::atomic<int> passed{0};
    // However the case ends, the event lets every waiter through before it
    // is joined.
    std::deque<TestSupport::JoinedThread> waiters;
    for (int i = 0; i < 2; ++i) {
        // A deque builds its elements in place and does not move them as it grows, so JoinedThread
        // need not be movable.
        waiters.emplace_back(
            [&] {
                if (event.Wait(-1)) {
                    ++passed;
                }
            },
            [&] { event.Set(); });
    }
    EXPECT_TRUE(event.Set());
    ASSERT_TRUE(eventually([&] { return passed.load() == 1; }));
    // The pause gives the second waiter time to slip through wrongly; without it the next check
    // could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(passed.load(), 1);
    // The waiter that passed cleared the event.
    EXPECT_FALSE(event.Wait(0));
    // This Set comes only after the first waiter has been seen to pass. Two Sets in a row could
    // merge into one signal and leave a waiter blocked.
    EXPECT_TRUE(event.Set());
    for (auto& waiter : waiters) {
        ASSERT_TRUE(waiter.join()) << "a waiter did not pass the second Set";
    }
    EXPECT_EQ(passed.load(), 2);
    EXPECT_FALSE(event.Wait(0));
}

TEST(CXEvent, InitialStateAndAutoResetAfterWait) {
    CXEvent event(true, true);
    // The first wait uses up the initial signal, so the next ones fail, both without waiting and
    // after a timeout.
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(20));
}

TEST(CXEvent, ManualResetStaysSignalledAndWakesAll) {
    CXEvent event(false, false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(-1)) {
                ++passed;
            }
        });
    }
    // Threads that reach Wait after this call still pass, because the event stays set until Reset.
    // No ASSERT may stand before the joins: leaving the test with a joinable std::thread ends the
    // process.
    EXPECT_TRUE(event.Set());
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(passed.load(), 3);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.Wait(0));
}

TEST(CXEvent, ClosedEventRefusesEverything) {
    // The event starts set, so the failing Wait below comes from Close and not from a missing
    // signal.
    CXEvent event(false, true);
    EXPECT_TRUE(event.Close());
    EXPECT_FALSE(event.Close());
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
}

TEST(Atomic, CountersAndExchange) {
    volatile int counter = 3;
    // The result is the value after the change, here 7 and not the former 3 that std::atomic would
    // give back. Increment and decrement follow the same rule.
    EXPECT_EQ(atomic_exchange(&counter, 7), 7);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(atomic_increment(&counter), 8);
    EXPECT_EQ(atomic_decrement(&counter), 7);
    EXPECT_EQ(atomic_read(&counter), 7);
    expectThrowsCode([] { atomic_increment(nullptr); }, ERR_BAD_POINTER, "Bad pointer");
    expectThrowsCode([] { atomic_exchange(nullptr, 1); }, ERR_BAD_POINTER, "Bad pointer");
}

TEST(Atomic, ConcurrentIncrementsAreNotLost) {
    // volatile alone does not make an increment indivisible, so the exact sum of 4 * 50000 depends
    // on atomic_increment.
    volatile int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                atomic_increment(&counter);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(atomic_read(&counter), 200000);
}

namespace {
// Shared between the test and the timer's callback through the user pointer. The first two members
// are atomic because both sides use them while the timer runs; throwEachTick is plain and must be
// set before the start.
struct TickData {
    std::atomic<int> ticks{0};
    std::atomic<periodic_timer*> self{nullptr};
    bool throwEachTick = false;
};

int countTick(void* user) {
    auto* data = static_cast<TickData*>(user);
    // Counted before the throw, so that failing ticks are seen as well.
    ++data->ticks;
    if (data->throwEachTick) {
        throw std::runtime_error("tick failed");
    }
    return 0;
}

int stopSelfOnTick(void* user) {
    auto* data = static_cast<TickData*>(user);
    ++data->ticks;
    // The exchange hands the timer to just one side, either this callback or the test's cleanup,
    // so it is stopped once. A tick that comes before the test has stored the handle finds null
    // and only counts.
    periodic_timer* self = data->self.exchange(nullptr);
    if (self) {
        stop_periodic_timer(self);
    }
    return 0;
}
}  // namespace

TEST(PeriodicTimer, TicksUntilStoppedAndNeverAfter) {
    TickData data;
    periodic_timer* timer = start_periodic_timer(5, countTick, &data);
    ASSERT_NE(timer, nullptr);
    // Stopped whatever the wait saw: the timer must not outlive data.
    EXPECT_TRUE(eventually([&] { return data.ticks.load() >= 3; }));
    stop_periodic_timer(timer);
    // Read right after the stop and compared later, so no callback may still be running once
    // stop_periodic_timer has returned.
    int atStop = data.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(data.ticks.load(), atStop);
}

TEST(PeriodicTimer, RefusedStartsAndNullStop) {
    TickData data;
    // A zero or negative period or a missing callback is answered with null, not with an
    // exception.
    EXPECT_EQ(start_periodic_timer(0, countTick, &data), nullptr);
    EXPECT_EQ(start_periodic_timer(-5, countTick, &data), nullptr);
    EXPECT_EQ(start_periodic_timer(5, nullptr, &data), nullptr);
    stop_periodic_timer(nullptr);
    EXPECT_EQ(data.ticks.load(), 0);
}

TEST(PeriodicTimer, CallbackMayStopItsOwnTimer) {
    TickData data;
    periodic_timer* timer = start_periodic_timer(5, stopSelfOnTick, &data);
    ASSERT_NE(timer, nullptr);
    // Stored before the polling starts, so null seen later means that the callback took the
    // handle.
    data.self = timer;
    const bool stopped = eventually([&] { return data.self.load() == nullptr; });
    if (periodic_timer* left = data.self.exchange(nullptr)) {
        stop_periodic_timer(left);  // the timer must not outlive data
    }
    ASSERT_TRUE(stopped) << "the callback did not stop its own timer";
    // The callback clears the handle before it stops the timer, so the stop may still be under way
    // here. The first pause lets it finish before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    int after = data.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(data.ticks.load(), after);
}

TEST(PeriodicTimer, ThrowingCallbackKeepsTicking) {
    TickData data;
    data.throwEachTick = true;
    periodic_timer* timer = start_periodic_timer(5, countTick, &data);
    ASSERT_NE(timer, nullptr);
    // Reaching a third tick shows that the exceptions of the earlier ones ended neither the timer
    // nor the process.
    EXPECT_TRUE(eventually([&] { return data.ticks.load() >= 3; }));
    stop_periodic_timer(timer);
}

TEST(SleepMs, SleepsAtLeastTheGivenTime) {
    // The steady clock is not affected by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    sleep_ms(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // Zero and negative times only have to return.
    sleep_ms(0);
    sleep_ms(-1);
}
