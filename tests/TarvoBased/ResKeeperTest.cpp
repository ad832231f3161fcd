/*
 * Exercises res_keeper, an owner of one heap block shown through data and size, by allocating,
 * resizing, zeroing, freeing and failing. A keeper can't show that an old block was given back, so
 * several tests take the heap figure first and compare later readings with the block sizes. The
 * out-of-memory test runs in a child process, because it lowers the address-space limit and that
 * would last for the rest of the process.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "BaseException.h"
#include "res_keeper.h"

using TarvoBased::res_keeper;

namespace {

// Bytes of heap in use. Blocks stay between the thread cache limit and the
// mmap threshold, so taking and freeing one moves this figure by its size.
size_t heapInUse() {
    // uordblks counts bytes in use in the malloc arenas and hblkhd the bytes in mmapped blocks, so
    // the sum holds whichever way a block was served.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// These are 98304 and 40960 bytes. The gap of 57344 lets the bounds below tell one block from the
// other despite small bookkeeping allocations.
constexpr int kBig = 96 * 1024;
constexpr int kSmall = 40 * 1024;

// Runs action and answers whether it threw the allocation failure.
bool throwsNoMemory(const std::function<void()>& action) {
    // An exception of another type isn't caught here and goes on to the caller; a CBaseException
    // with another code or message gives false.
    try {
        action();
    } catch (const CBaseException& e) {
        return e.GetCode() == ERR_NO_MEMORY && std::strcmp(e.GetMessage(), "No enough memory") == 0;
    }
    return false;
}

// Caps the address space a little above its current use, so that a request
// of a gigabyte fails for real.
void capAddressSpace() {
    // The first number in statm is the total program size in pages. Multiplied by the page size
    // and raised by 256 MiB, it leaves room for small allocations but not for INT_MAX bytes.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
    const struct rlimit cap = {limit, limit};
    // The hard limit drops along with the soft one, so an unprivileged process can't raise it
    // again. Call this only in a process that is about to end.
    setrlimit(RLIMIT_AS, &cap);
}

}  // namespace

TEST(ResKeeper, NewKeeperHoldsNothing) {
    res_keeper keeper;
    EXPECT_EQ(keeper.data, nullptr);
    EXPECT_EQ(keeper.size, 0);
    // Both calls must cope with a keeper that has no block.
    keeper.Zero();
    keeper.Free();
    EXPECT_EQ(keeper.data, nullptr);
    EXPECT_EQ(keeper.size, 0);
}

TEST(ResKeeper, AllocTwiceFreesFirstBlockAndScopeEndFreesSecond) {
    const size_t before = heapInUse();
    {
        res_keeper keeper;
        keeper.Alloc(kBig);
        ASSERT_NE(keeper.data, nullptr);
        EXPECT_EQ(keeper.size, kBig);
        EXPECT_GE(heapInUse(), before + kBig);

        keeper.Alloc(kSmall);
        ASSERT_NE(keeper.data, nullptr);
        EXPECT_EQ(keeper.size, kSmall);
        // With both blocks alive the figure would be at least before + 139264, so staying under
        // before + 98304 shows that the first one has gone.
        EXPECT_LT(heapInUse(), before + kBig);
        EXPECT_GE(heapInUse(), before + kSmall);
    }
    EXPECT_LT(heapInUse(), before + kSmall);
}

TEST(ResKeeper, ReallocKeepsContents) {
    res_keeper keeper;
    keeper.Realloc(16);  // from nothing: a new block
    ASSERT_NE(keeper.data, nullptr);
    EXPECT_EQ(keeper.size, 16);
    for (int i = 0; i < 16; ++i) {
        static_cast<unsigned char*>(keeper.data)[i] = static_cast<unsigned char>(i + 1);
    }
    keeper.Realloc(64);
    EXPECT_EQ(keeper.size, 64);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(static_cast<unsigned char*>(keeper.data)[i], i + 1) << i;
    }
    // Shrinking keeps the leading bytes: index 3 is the last one left and was filled with 3 + 1 =
    // 4.
    keeper.Realloc(4);
    EXPECT_EQ(keeper.size, 4);
    EXPECT_EQ(static_cast<unsigned char*>(keeper.data)[3], 4);
}

TEST(ResKeeper, ZeroClearsEveryByte) {
    res_keeper keeper;
    keeper.Alloc(32);
    // A nonzero fill comes first, since a fresh block may happen to hold zeros and the check would
    // then prove nothing.
    std::memset(keeper.data, 0xAB, 32);
    keeper.Zero();
    const unsigned char* bytes = static_cast<const unsigned char*>(keeper.data);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST(ResKeeper, FreeKeepsSizeAndNullsData) {
    res_keeper keeper;
    keeper.Alloc(24);
    keeper.Free();
    EXPECT_EQ(keeper.data, nullptr);
    // The size stays at 24 without a block, so data, not size, tells whether one is held. The
    // second Free and the Zero below therefore run with null data and a nonzero size.
    EXPECT_EQ(keeper.size, 24);
    keeper.Free();
    keeper.Zero();
    EXPECT_EQ(keeper.data, nullptr);
}

TEST(ResKeeper, ZeroBytesStillGivesABlock) {
    res_keeper keeper;
    keeper.Alloc(8);
    // The C realloc may free the block and return null for size 0; the keeper must still hold a
    // block, with size 0.
    keeper.Realloc(0);
    EXPECT_NE(keeper.data, nullptr);
    EXPECT_EQ(keeper.size, 0);
    keeper.Alloc(0);
    EXPECT_NE(keeper.data, nullptr);
    EXPECT_EQ(keeper.size, 0);
}

TEST(ResKeeper, ImpossibleSizeFailsAndLeavesKeeperEmpty) {
    struct Case {
        const char* name;
        std::function<void(res_keeper&)> action;
    };
    const Case cases[] = {
        {"Alloc", [](res_keeper& k) { k.Alloc(-1); }},
        {"Realloc", [](res_keeper& k) { k.Realloc(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = heapInUse();
        res_keeper keeper;
        // A block is held before the failing call, so the checks show that failure empties the
        // keeper. This differs from C realloc, which leaves the old block alone when it fails.
        keeper.Alloc(kBig);
        EXPECT_TRUE(throwsNoMemory([&]() { c.action(keeper); }));
        EXPECT_EQ(keeper.data, nullptr);
        EXPECT_EQ(keeper.size, 0);
        // The block held before the failure is released, not lost.
        EXPECT_LT(heapInUse(), before + kBig);
    }
}

TEST(ResKeeperDeathTest, OutOfMemoryIsThrownAndOldBlockReleased) {
    // The threadsafe style starts the test binary anew for the child, so the limit set there never
    // reaches the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool grow : {false, true}) {
        SCOPED_TRACE(grow ? "Realloc" : "Alloc");
        // The child reports through its exit code: 0 needs the right exception, an empty keeper
        // and a released block together. _Exit leaves at once, without running destructors or exit
        // handlers under the lowered limit.
        EXPECT_EXIT(
            {
                const size_t before = heapInUse();
                res_keeper keeper;
                keeper.Alloc(kBig);
                capAddressSpace();
                const bool thrown = throwsNoMemory([&]() {
                    if (grow) {
                        keeper.Realloc(INT_MAX);
                    } else {
                        keeper.Alloc(INT_MAX);
                    }
                });
                const bool empty = keeper.data == nullptr && keeper.size == 0;
                const bool released = heapInUse() < before + kBig;
                std::_Exit(thrown && empty && released ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
