// The base library's thread object, child process and block queue.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "BaseException.h"
#include "ErrorObjectFixture.h"
#include "TestSupport.h"
#include "ThrowChecks.h"
#include "sysutils_blockqueue.h"
#include "sysutils_thread.h"

using namespace TarvoBased;

namespace {

struct ThreadTest : ErrorObjectFixture {};

// Runs a body given by the test.
class BodyThread : public CTarvoBasedThread {
public:
    explicit BodyThread(std::function<int()> body) : m_body(std::move(body)) {}
    // Run may still be running: it must end before the members it uses.
    ~BodyThread() override {
        if (!IsSuspended()) {
            Wait(-1);
        }
    }
    int Run() override {
        ran = true;
        return m_body();
    }
    std::atomic<bool> ran{false};

private:
    std::function<int()> m_body;
};

}  // namespace

TEST_F(ThreadTest, BodyOutcomesBecomeExitCodeAndException) {
    struct Case {
        const char* what;
        std::function<int()> body;
        unsigned exitCode;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"returns", [] { return 42; }, 42u, 0, ""},
        {"records",
         [] {
             GetTarvoException()->Set(11, "kept", 1, "f");
             return 3;
         },
         3u, 11, "kept"},
        {"throws ours", []() -> int { TARVO_THROW(7, "seven"); }, unsigned(-1), 7, "seven"},
        {"throws std", []() -> int { throw std::runtime_error("boom"); }, unsigned(-1),
         ERR_STD_EXCEPTION, "boom"},
        {"throws other", []() -> int { throw 5; }, unsigned(-1), ERR_UNEXPECTED,
         "Unknown exception"},
    };
    for (const Case& c : cases) {
        BodyThread thread(c.body);
        unsigned code = 0;
        EXPECT_FALSE(thread.GetExitCode(&code)) << "not ended yet: " << c.what;
        EXPECT_TRUE(thread.IsSuspended());
        EXPECT_EQ(thread.Resume(), 1);
        EXPECT_TRUE(thread.Wait(10000)) << c.what;
        EXPECT_TRUE(thread.GetExitCode(&code)) << c.what;
        EXPECT_EQ(code, c.exitCode) << c.what;
        EXPECT_EQ(thread.GetException()->GetCode(), c.code) << c.what;
        EXPECT_STREQ(thread.GetException()->GetMessage(), c.message) << c.what;
        EXPECT_EQ(GetTarvoException()->GetCode(), 0) << "the owner's error object is its own";
    }
}

TEST_F(ThreadTest, DestroyedBeforeResumeNeverRuns) {
    std::atomic<bool> ran{false};
    {
        BodyThread thread([&ran] {
            ran = true;
            return 0;
        });
        EXPECT_EQ(thread.Suspend(), 1) << "a second hold before the start";
        EXPECT_EQ(thread.Resume(), 2);
        EXPECT_TRUE(thread.IsSuspended()) << "one hold is left";
        EXPECT_FALSE(thread.Wait(20));
    }
    EXPECT_FALSE(ran);
}

TEST_F(ThreadTest, RunningThreadCannotBeSuspended) {
    std::atomic<bool> release{false};
    BodyThread thread([&release] {
        while (!release) {
            std::this_thread::yield();
        }
        return 0;
    });
    thread.Resume();
    EXPECT_EQ(thread.Suspend(), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    EXPECT_EQ(thread.Resume(), 0);
    release = true;
    EXPECT_TRUE(thread.Wait(-1));
}

TEST_F(ThreadTest, ProcessRunsOnceAndReportsItsEnd) {
    CTarvoBasedProcess process("sh -c \"exit 3\"");
    expectThrowsCode([&] { process.Wait(0); }, ERR_BAD_STATE, "The process has not run");
    expectThrowsCode([&] { process.Resume(); }, ERR_BAD_STATE, "The process has not run");
    EXPECT_EQ(process.GetProcessHandle(), 0);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_EMPTY_OBJECT);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "process handle is null");

    ASSERT_TRUE(process.Run(false));
    EXPECT_GT(process.GetProcessHandle(), 0);
    expectThrowsCode([&] { process.Run(false); }, ERR_BAD_STATE, "The process has run already");
    expectThrowsCode([&] { process.RunHidden(false); }, ERR_BAD_STATE,
                     "The process has run already");
    EXPECT_TRUE(process.Wait(10000));
    unsigned code = 0;
    EXPECT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 3u);

    CTarvoBasedProcess missing("no-such-program-anywhere --flag");
    EXPECT_FALSE(missing.Run(false));
}

TEST_F(ThreadTest, SuspendedProcessWaitsForResume) {
    TestSupport::TempDir tmp;
    const std::string mark = tmp.file("mark");
    CTarvoBasedProcess process("touch \"" + mark + "\"");
    ASSERT_TRUE(process.RunHidden(true));
    EXPECT_FALSE(process.Wait(200)) << "held before it runs anything";
    EXPECT_FALSE(std::ifstream(mark).good());
    EXPECT_EQ(process.Resume(), 1);
    EXPECT_TRUE(process.Wait(10000));
    EXPECT_TRUE(std::ifstream(mark).good());
}

TEST_F(ThreadTest, TerminatedProcessReportsTheGivenCode) {
    CTarvoBasedProcess process("sleep 30");
    ASSERT_TRUE(process.Run(false));
    unsigned code = 0;
    EXPECT_FALSE(process.GetExitCode(&code)) << "still running";
    EXPECT_TRUE(process.Terminate(9));
    EXPECT_TRUE(process.Wait(10000));
    EXPECT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 9u);
}

TEST_F(ThreadTest, BlockQueueReadsAcrossBlocks) {
    for (bool threadSafe : {false, true}) {
        CMemoryBlockQueue queue(threadSafe);
        queue.PushBack("0123456789", 10);
        queue.PushBack("abcde", 5);
        char buffer[12];
        EXPECT_EQ(queue.Read(buffer, 12), 12u);
        EXPECT_EQ(std::string(buffer, 12), "0123456789ab");
        EXPECT_EQ(queue.GetSize(), 3);
        EXPECT_EQ(queue.Read(buffer, 12), 3u);
        EXPECT_EQ(std::string(buffer, 3), "cde");
        EXPECT_EQ(queue.Read(buffer, 12), 0u);

        queue.PushBack("back", 4);
        queue.PushFront("front", 5);
        queue.PushBack(nullptr, 3);
        queue.PushBack("ignored", 0);
        EXPECT_EQ(queue.GetSize(), 9);
        EXPECT_EQ(queue.Read(nullptr, 3), 3u) << "dropped unread";
        EXPECT_EQ(queue.Read(buffer, 12), 6u);
        EXPECT_EQ(std::string(buffer, 6), "ntback");

        queue.PushBack("xyz", 3);
        queue.Clear();
        EXPECT_EQ(queue.GetSize(), 0);
    }
}
