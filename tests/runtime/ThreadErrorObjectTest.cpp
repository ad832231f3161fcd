/*
 * Checks that each thread gets one error object of its own, kept between calls until it is
 * released, and that the logger writes its lines in order and refuses a path it cannot open. The
 * single-threaded error tests work on the same thread's object, so each one clears or releases
 * what it has set. The threaded test gives every thread its own range of codes and counts any
 * foreign value it reads back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TarvoRuntime.h"
#include "TestSupport.h"

TEST(ThreadErrorObject, SameObjectOnOneThreadKeepsValues) {
    ITarvoException* first = GetTarvoException();
    first->Set(42, "kept", 7, "here.cpp");
    ITarvoException* second = GetTarvoException();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->GetCode(), 42);
    EXPECT_STREQ(second->GetMessage(), "kept");
    first->Clear();
}

TEST(ThreadErrorObject, ReleaseGivesAFreshObject) {
    GetTarvoException()->Set(9, "old", 1, "f");
    ReleaseTarvoException();
    ITarvoException* fresh = GetTarvoException();
    // The values are checked and not the address, since a new object may be placed where the
    // released one was.
    EXPECT_EQ(fresh->GetCode(), 0);
    EXPECT_STREQ(fresh->GetMessage(), "");
}

// Several threads record and read their own failures at the same time; none
// ever sees another thread's values.
TEST(ThreadErrorObject, EachThreadHasItsOwnObject) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // The vector has its full size before any thread starts and each thread writes only its own
    // element, so no lock is needed.
    std::vector<ITarvoException*> objects(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches, &objects] {
            ITarvoException* error = GetTarvoException();
            objects[t] = error;
            if (error->GetCode() != 0) {
                ++mismatches;  // a new thread starts clean
            }
            const std::string text = "thread " + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                // Rounds stay below 100000, so no two threads share a code: thread 3 in round 5
                // sets 300005.
                error->Set(t * 100000 + i, text.c_str(), i, nullptr);
                // Giving up the processor between writing and reading lets other threads write in
                // the gap, where a shared object would show.
                std::this_thread::yield();
                int line = -1;
                GetTarvoException()->GetSource(&line);
                if (GetTarvoException()->GetCode() != t * 100000 + i || line != i ||
                    text != GetTarvoException()->GetMessage()) {
                    ++mismatches;
                }
            }
            ReleaseTarvoException();
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(TarvoLogger, WritesLinesWithLocationAndText) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("App.log");
    ITarvoLogger* logger = GetTarvoLogger();
    ASSERT_TRUE(logger->OpenLog(path.c_str(), 1));
    logger->Configure(0, 1);
    logger->Write(2, "a.cpp:7", "hi", 0, 0);
    logger->Write(3, "b.cpp:9", "second", 0, 0);
    // The file is read while the log is still open, so written lines must reach it without waiting
    // for CloseLog.
    const std::string content = TestSupport::readFile(path);
    EXPECT_NE(content.find("a.cpp:7"), std::string::npos);
    EXPECT_NE(content.find("hi"), std::string::npos);
    EXPECT_LT(content.find("hi"), content.find("second"));
    logger->CloseLog();
    EXPECT_FALSE(logger->IsOpen());
}

TEST(TarvoLogger, OpenFailsForUnwritablePath) {
    EXPECT_FALSE(GetTarvoLogger()->OpenLog("/nonexistent-dir/App.log", 1));
    EXPECT_FALSE(GetTarvoLogger()->OpenLog(nullptr, 1));
    // Writing without an open log is harmless.
    GetTarvoLogger()->Write(2, "x", "y", 0, 0);
}
