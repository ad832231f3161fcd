/*
 * Counts how often watched heap blocks are passed to operator delete. A watch fills fixed tables
 * and publishes its size in g_count; the replaced delete operators call note, which compares
 * addresses and counts matches before freeing. The tables are global, so a second live watch would
 * overwrite the first.
 */
#include "DeleteWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Fixed storage: operator delete must not allocate.
const void* g_blocks[DeleteWatch::kMaxWatched];
int g_hits[DeleteWatch::kMaxWatched];
std::atomic<int> g_count{0};

void note(void* block) noexcept {
    const int count = g_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (g_blocks[i] == block) {
            ++g_hits[i];
        }
    }
}

}  // namespace

DeleteWatch::DeleteWatch(std::initializer_list<const void*> blocks) {
    int n = 0;
    for (const void* block : blocks) {
        // Blocks past the sixteenth are dropped, and deleted then answers false for them.
        if (n == kMaxWatched) {
            break;
        }
        g_blocks[n] = block;
        g_hits[n] = 0;
        ++n;
    }
    // Stored last, so that note finds each slot it scans already filled.
    g_count.store(n, std::memory_order_release);
}

DeleteWatch::~DeleteWatch() {
    g_count.store(0, std::memory_order_release);
}

bool DeleteWatch::deleted(const void* block) const {
    const int count = g_count.load();
    for (int i = 0; i < count; ++i) {
        if (g_blocks[i] == block) {
            return g_hits[i] > 0;
        }
    }
    return false;
}

int DeleteWatch::deletions() const {
    int total = 0;
    for (int i = 0; i < g_count.load(); ++i) {
        total += g_hits[i];
    }
    return total;
}

void* operator new(std::size_t size) {
    // malloc(0) may return null, but new has to give a real address, so zero asks for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    note(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    note(block);
    std::free(block);
}

// The library's own nothrow form would allocate elsewhere than the
// replaced operator delete frees (std::stable_sort's buffer is taken so).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    note(block);
    std::free(block);
}
