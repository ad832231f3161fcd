/*
 * Stores copied bytes as separate heap blocks in a deque and hands them out as one stream, so the
 * sizes written and the sizes read need not match. Both push methods share one private routine
 * that copies the data and inserts the block; Read eats into the front block and frees it once it
 * is used up. m_total holds the unread bytes of all blocks and changes under the same lock as the
 * deque.
 */
#include "sysutils_blockqueue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "BaseException.h"

namespace TarvoBased {

CMemoryBlockQueue::CMemoryBlockQueue(bool threadSafe) {
    if (threadSafe) {
        m_lock = create_critical_section();
    }
}

CMemoryBlockQueue::~CMemoryBlockQueue() {
    // Clear takes the lock itself, so the critical section may be deleted only after it has
    // returned.
    Clear();
    if (m_lock) {
        delete_critical_section(m_lock);
    }
}

void CMemoryBlockQueue::push(const void* data, int size, bool front) {
    if (!data || size <= 0) {
        return;
    }
    CCriticalSectionLocker locker(m_lock);
    // Written as a subtraction because m_total + size could overflow an int. With m_total at
    // 2147483000 a push of 647 bytes still fits and one of 648 throws.
    if (size > INT32_MAX - m_total) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    char* copy = new (std::nothrow) char[size_t(size)];
    if (!copy) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    std::memcpy(copy, data, size_t(size));
    // The deque may need memory of its own. Until the insert succeeds no block owns the copy, so
    // it is freed here, and m_total is raised only afterwards.
    try {
        if (front) {
            m_blocks.push_front(Block{copy, 0, size});
        } else {
            m_blocks.push_back(Block{copy, 0, size});
        }
    } catch (const std::bad_alloc&) {
        delete[] copy;
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    m_total += size;
}

void CMemoryBlockQueue::PushBack(const void* data, int size) {
    push(data, size, false);
}

void CMemoryBlockQueue::PushFront(const void* data, int size) {
    push(data, size, true);
}

unsigned CMemoryBlockQueue::Read(void* destination, unsigned count) {
    CCriticalSectionLocker locker(m_lock);
    char* out = static_cast<char*>(destination);
    unsigned taken = 0;
    while (taken < count && !m_blocks.empty()) {
        Block& block = m_blocks.front();
        const unsigned left = unsigned(block.size - block.offset);
        // With blocks of 5 and 3 bytes, a read of 6 takes 5 and frees the first block, then takes
        // 1 and leaves the second at offset 1; m_total drops from 8 to 2.
        const unsigned part = std::min(left, count - taken);
        if (out) {
            std::memcpy(out + taken, block.data + block.offset, part);
        }
        taken += part;
        if (part == left) {
            delete[] block.data;
            m_blocks.pop_front();
        } else {
            block.offset += int(part);
        }
    }
    m_total -= int(taken);
    return taken;
}

int CMemoryBlockQueue::GetSize() {
    CCriticalSectionLocker locker(m_lock);
    return m_total;
}

void CMemoryBlockQueue::Clear() {
    CCriticalSectionLocker locker(m_lock);
    for (Block& block : m_blocks) {
        delete[] block.data;
    }
    m_blocks.clear();
    m_total = 0;
}

}  // namespace TarvoBased
