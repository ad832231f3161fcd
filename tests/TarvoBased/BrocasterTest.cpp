// The broadcaster, the listener with its handlers and notify_listener.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BaseException.h"
#include "ErrorObjectFixture.h"
#include "CBaseBrocaster.h"
#include "CBaseListener.h"
#include "CListenerImpl.h"

using namespace TarvoBased;

namespace {

// One received notification, kept by value so that it can be checked after the broadcast has
// ended.
struct Message {
    ITarvoBrocaster* sender;
    uint32_t id;
    int32_t p1;
    int32_t p2;
};

struct BrocasterTest : ErrorObjectFixture {};

// Records its messages in a shared log and runs an optional action.
struct Listener : ITarvoListener {
    // Not owned and shared by several listeners, so its size counts the deliveries to all of them;
    // it must outlive each listener.
    std::vector<Message>* log;
    std::function<void()> action;
    explicit Listener(std::vector<Message>* l, std::function<void()> a = {}) : log(l), action(a) {}
    void OnNotify(ITarvoBrocaster* sender, uint32_t id, int32_t p1, int32_t p2) override {
        // Logged before the action runs, so a listener whose action throws still counts as
        // notified.
        log->push_back({sender, id, p1, p2});
        if (action) {
            action();
        }
    }
};

// A reference-counted handler.
struct Handler : IMessageHandler {
    // Retain calls minus Release calls. Release deletes nothing, which lets the tests keep
    // handlers on the stack and read the count afterwards.
    int holds = 0;
    int calls = 0;
    std::function<void()> action;
    void Invoke(ITarvoBrocaster*, uint32_t, int32_t, int32_t) override {
        ++calls;
        if (action) {
            action();
        }
    }
    IMessageHandler* Retain() override {
        ++holds;
        return this;
    }
    void Reserved() override {}
    void Release() override { --holds; }
};

}  // namespace

TEST_F(BrocasterTest, EveryListenerGetsEveryMessageWithItsSender) {
    for (bool threadSafe : {false, true}) {
        std::vector<Message> log;
        Listener a(&log), b(&log);
        CBaseBrocaster brocaster(threadSafe);
        EXPECT_TRUE(brocaster.AddListener(&a));
        EXPECT_TRUE(brocaster.AddListener(&b));
        brocaster.Broadcast(7, 1, 2);
        ASSERT_EQ(log.size(), 2u);
        for (const Message& m : log) {
            EXPECT_EQ(m.sender, &brocaster);
            EXPECT_EQ(m.id, 7u);
            EXPECT_EQ(m.p1, 1);
            EXPECT_EQ(m.p2, 2);
        }
        log.clear();
        // The given sender replaces the broadcaster itself, and null is passed on as it is.
        brocaster.BroadcastFrom(nullptr, 8, 3, 4);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].sender, nullptr);
    }
}

TEST_F(BrocasterTest, AddAndRemoveReportTheirFailures) {
    std::vector<Message> log;
    Listener a(&log);
    CBaseBrocaster brocaster(true);
    struct Case {
        std::function<bool()> call;
        bool result;
        int code;
    };
    // The cases share one broadcaster and depend on their order: the second add fails because the
    // first succeeded, and the last remove fails because the one before it already took the
    // listener out.
    const Case cases[] = {
        {[&] { return brocaster.AddListener(&a); }, true, 0},
        {[&] { return brocaster.AddListener(&a); }, false, ERR_DUPLICATED},
        {[&] { return brocaster.AddListener(nullptr); }, false, ERR_BAD_POINTER},
        {[&] { return brocaster.RemoveListener(nullptr); }, false, ERR_BAD_POINTER},
        {[&] { return brocaster.RemoveListener(&a); }, true, 0},
        {[&] { return brocaster.RemoveListener(&a); }, false, ERR_NOT_FOUND},
    };
    int step = 0;
    for (const Case& c : cases) {
        // The planted code 99 proves that each call sets the error object anew: a success must
        // bring it to 0, not merely leave it alone.
        GetTarvoException()->Set(99, "stale", 1, "f");
        EXPECT_EQ(c.call(), c.result) << step;
        EXPECT_EQ(errorCode(), c.code) << step;
        ++step;
    }
    brocaster.AddListener(&a);
    brocaster.AddListener(&a);
    brocaster.Broadcast(1, 0, 0);
    EXPECT_EQ(log.size(), 1u) << "added twice, notified once";
    brocaster.RemoveAllListeners();
    brocaster.Broadcast(1, 0, 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(BrocasterTest, FailingListenerDoesNotStopTheOthers) {
    std::vector<Message> log;
    Listener listeners[3] = {Listener(&log), Listener(&log, [] { TARVO_THROW(9, "nine"); }),
                             Listener(&log)};
    CBaseBrocaster brocaster(false);
    for (Listener& l : listeners) {
        brocaster.AddListener(&l);
    }
    brocaster.Broadcast(5, 0, 0);
    // All three are logged, the throwing one included. Its code 9 is still recorded at the end, so
    // the later successful notification does not wipe it.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(errorCode(), 9);
}

TEST_F(BrocasterTest, ListenersMayChangeTheSetWhileNotified) {
    std::vector<Message> log;
    CBaseBrocaster brocaster(true);
    // Listeners in one array, so pointer order is array order.
    Listener listeners[3] = {Listener(&log), Listener(&log), Listener(&log)};
    Listener late(&log);
    // Changes the set in the middle of a broadcast. The first listener drops the third and adds a
    // new one, so the log gets entries from listeners 0 and 1 only: 2 in all.
    listeners[0].action = [&] {
        brocaster.RemoveListener(&listeners[2]);
        brocaster.AddListener(&late);
    };
    for (Listener& l : listeners) {
        brocaster.AddListener(&l);
    }
    brocaster.Broadcast(1, 0, 0);
    EXPECT_EQ(log.size(), 2u) << "the removed one is skipped, the added one waits";
    log.clear();
    // The set is now listeners 0 and 1 plus the late one. Without the action it stays that way,
    // and the next broadcast logs 3.
    listeners[0].action = nullptr;
    brocaster.Broadcast(1, 0, 0);
    EXPECT_EQ(log.size(), 3u);

    // A listener that broadcasts again from inside its notification.
    int depth = 0;
    Listener again(&log, [&] {
        // Depth goes to 1 and 2, each broadcasting again, and the third notification stops at 3.
        if (++depth < 3) {
            brocaster.Broadcast(2, depth, 0);
        }
    });
    brocaster.RemoveAllListeners();
    brocaster.AddListener(&again);
    // The broadcaster was made thread safe, so a non-recursive lock held across notifications
    // would hang in this nested call.
    brocaster.Broadcast(2, 0, 0);
    EXPECT_EQ(depth, 3);
}

TEST_F(BrocasterTest, ListenerDispatchesByIdentifier) {
    Handler first, second;
    {
        // Lives in its own block so that the holds can be checked after its destructor has run,
        // while the handlers still exist.
        CListenerImpl listener;
        listener.AddHandler(10, &first);
        listener.AddHandler(10, &second);
        listener.AddHandler(20, &second);
        // Repeating a pair of identifier and handler takes no further hold and causes no second
        // call: the handler is held once for 10 and once for 20.
        listener.AddHandler(20, &second);
        EXPECT_EQ(second.holds, 2) << "one hold per identifier";

        listener.OnNotify(nullptr, 10, 0, 0);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(second.calls, 1);
        listener.OnNotify(nullptr, 30, 0, 0);
        // Identifier 30 had no handler and did nothing, so the count for the second handler is one
        // call from 10 and one from 20.
        listener.OnNotify(nullptr, 20, 0, 0);
        EXPECT_EQ(first.calls, 1);
        EXPECT_EQ(second.calls, 2);

        listener.RemoveHandler(10, &first);
        EXPECT_EQ(first.holds, 0);
        listener.RemoveHandler(10, &first);
        EXPECT_EQ(first.holds, 0) << "removing twice releases once";
        listener.OnNotify(nullptr, 10, 0, 0);
        EXPECT_EQ(first.calls, 1);
    }
    EXPECT_EQ(second.holds, 0) << "the listener lets its handlers go when it ends";
}

TEST_F(BrocasterTest, HandlerFailureIsRecordedAndTheNextStillRuns) {
    Handler handlers[2];
    handlers[0].action = [] { throw std::runtime_error("bad handler"); };
    handlers[1].action = [] { throw std::runtime_error("bad handler"); };
    CListenerImpl listener;
    listener.AddHandler(1, &handlers[0]);
    listener.AddHandler(1, &handlers[1]);
    listener.OnNotify(nullptr, 1, 0, 0);
    // Both handlers throw and only the sum is checked, so the test holds whichever of them runs
    // first.
    EXPECT_EQ(handlers[0].calls + handlers[1].calls, 2);
    EXPECT_EQ(errorCode(), ERR_STD_EXCEPTION);
}

TEST_F(BrocasterTest, NotifyListenerWithoutBroadcaster) {
    std::vector<Message> log;
    Listener listener(&log);
    notify_listener(&listener, 4, 5, 6);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].sender, nullptr);
    EXPECT_EQ(log[0].p2, 6);
    // A null listener is recorded in the error object and nothing is thrown to the caller.
    notify_listener(nullptr, 4, 5, 6);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}
