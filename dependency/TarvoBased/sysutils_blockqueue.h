// CMemoryBlockQueue: a first-in-first-out store of copied byte blocks, read
// back as one stream of bytes.
#pragma once

#include <deque>

#include "sysutils_sync.h"

namespace TarvoBased {

// Made thread-safe, every operation holds the queue's critical section for
// its whole run; otherwise the queue belongs to one thread.
class CMemoryBlockQueue {
public:
    explicit CMemoryBlockQueue(bool threadSafe);
    ~CMemoryBlockQueue();
    CMemoryBlockQueue(const CMemoryBlockQueue&) = delete;
    CMemoryBlockQueue& operator=(const CMemoryBlockQueue&) = delete;

    // Copy size bytes of data into a new block at the back or the front.
    // Nothing happens for null data or a size of 0 or less. Throws
    // CBaseException ERR_NO_MEMORY "No enough memory", the queue unchanged.
    void PushBack(const void* data, int size);
    void PushFront(const void* data, int size);
    // Takes up to count bytes from the front, in order, across blocks; a
    // block read in part stays at the front with the rest. A null
    // destination drops the bytes. Answers the bytes taken (0 when empty).
    unsigned Read(void* destination, unsigned count);
    // The bytes not yet taken.
    int GetSize();
    // Drops every block.
    void Clear();

private:
    struct Block {
        char* data;
        int offset;
        int size;
    };
    void push(const void* data, int size, bool front);

    std::deque<Block> m_blocks;
    int m_total = 0;
    critical_section* m_lock = nullptr;
};

}  // namespace TarvoBased
