/*
 * Serves bytes from a heap buffer and, in the derived stream, grows that buffer on demand. Growth
 * takes one path: Write and SetSize call SetCapacity, which gets a block from Realloc and then
 * stores block and capacity and cuts the size to fit. The growing code relies on m_size not
 * exceeding m_capacity. Loading and saving both run through CopyFrom of the receiving stream,
 * after the giving stream is put at its start. Operations inside a boundary turn an exception into
 * their failure value; SetPointer, SetCapacity and Clear have none, so their exceptions reach the
 * caller.
 */
#include "tarvo_memory_streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BaseException.h"

namespace TarvoBased {

namespace {

void clearError() {
    GetTarvoException()->Clear();
}

}  // namespace

// ---- CCustomMemoryStream -------------------------------------------------------

CCustomMemoryStream::~CCustomMemoryStream() {
    std::free(m_data);
}

int32_t CCustomMemoryStream::Read(void* buffer, uint32_t count) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        clearError();
        if (!buffer) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (m_position < 0) {
            return -1;
        }
        // Seek refuses such a position, but SetPointer and SetCapacity can lower the size without
        // moving the position.
        if (m_position > m_size) {
            TARVO_THROW(ERR_END_OF_DATA, "self Buffer is end");
        }
        // INT32_MAX keeps the count within the int32_t result. With size 10 and position 8, a
        // count of 5 gives n = 2; at position 10 n is 0 and the copy is skipped, so the null
        // buffer of an empty stream does not reach memcpy.
        const int64_t n = std::min<int64_t>({m_size - m_position, int64_t(count), INT32_MAX});
        if (n > 0) {
            std::memcpy(buffer, static_cast<const char*>(m_data) + m_position, size_t(n));
        }
        m_position += n;
        return static_cast<int32_t>(n);
    });
}

int64_t CCustomMemoryStream::Seek(int64_t offset, int32_t origin) {
    return TARVO_BOUNDARY(int64_t(-1), [&]() -> int64_t {
        int64_t target = 0;
        if (!seek_target(offset, origin, m_position, m_size, &target) || target > m_size) {
            TARVO_THROW(ERR_END_OF_DATA, "Position can't large than end");
        }
        // Assigned only after the test, so a refused target leaves the position as it was.
        m_position = target;
        clearError();
        return m_position;
    });
}

bool CCustomMemoryStream::IsEof() {
    // The null test comes first, so without a buffer GetPosition is not called and the error
    // object is not touched.
    return !m_data || GetPosition() == m_size;
}

void CCustomMemoryStream::SetPointer(void* data, int64_t size) {
    if (size < 0) {
        TARVO_THROW(ERR_BAD_PARAM, "Size can't be less than zero");
    }
    // Passing the block already held only changes its size; freeing it here would leave m_data
    // pointing at freed memory.
    if (m_data != data) {
        std::free(m_data);
    }
    m_data = data;
    m_size = size;
}

bool CCustomMemoryStream::SaveToStream(ITarvoStream* destination) {
    return TARVO_BOUNDARY(false, [&] {
        clearError();
        if (!destination) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (m_size == 0) {
            return false;
        }
        m_position = 0;
        return destination->CopyFrom(this, m_size) != -1;
    });
}

bool CCustomMemoryStream::SaveToFile(const std::string& name) {
    return TARVO_BOUNDARY(false, [&] {
        clearError();
        CFileStream file(name, 0xFFFF);
        return SaveToStream(&file);
    });
}

// ---- CMemoryStream -------------------------------------------------------------

CMemoryStream::~CMemoryStream() {
    // A destructor must not let an exception out, and Clear can throw. Virtual calls made from
    // here reach this class's Realloc, even in an object of a derived class.
    TARVO_BOUNDARY_VOID([this] { Clear(); });
}

// The old block may be gone once this succeeds, and m_capacity is not updated here, so the result
// and the settled capacity must be stored at once, as SetCapacity does.
void* CMemoryStream::Realloc(int64_t& capacity) {
    return TARVO_BOUNDARY(static_cast<void*>(nullptr), [&]() -> void* {
        clearError();
        if (capacity < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Size can't be less than zero");
        }
        // A request equal to the size stays exact, so a buffer can be trimmed
        // to its content.
        if (capacity > 0 && capacity != m_size) {
            if (capacity > kMemoryStreamCapacityLimit) {
                TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
            }
            // Rounds up to whole steps: 1 becomes 8192 and 10000 becomes 16384. The limit test
            // above keeps the addition from overflowing.
            capacity =
                (capacity + kMemoryStreamGrowth - 1) / kMemoryStreamGrowth * kMemoryStreamGrowth;
        }
        // Rounding can pass the limit: 2147483000 is below it but becomes 2147483648 and is
        // refused here.
        if (capacity > kMemoryStreamCapacityLimit) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        if (capacity == m_capacity) {
            return m_data;
        }
        if (capacity == 0) {
            std::free(m_data);
            m_data = nullptr;
            return nullptr;
        }
        // realloc keeps the old block when it fails, so a refusal changes
        // nothing.
        void* block = std::realloc(m_data, size_t(capacity));
        if (!block) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        return block;
    });
}

void CMemoryStream::SetCapacity(int64_t capacity) {
    int64_t settled = capacity;
    void* block = Realloc(settled);
    // Null is the proper answer for capacity 0, so only null with a non-zero capacity is a
    // failure; the error Realloc recorded is then thrown again.
    if (!block && settled != 0) {
        TARVO_THROW_LAST_ERROR("Can't Realloc");
    }
    m_data = block;
    m_capacity = settled;
    // With size 20000, a request for 10000 settles at 16384 and cuts the size to 16384. The
    // position is not adjusted here.
    m_size = std::min(m_size, m_capacity);
}

void CMemoryStream::Clear() {
    m_size = 0;
    m_position = 0;
    SetCapacity(0);
}

void CMemoryStream::SetPointer(void* data, int64_t size) {
    CCustomMemoryStream::SetPointer(data, size);
    // Runs only when the base accepted the block. A stale capacity would make Write misjudge
    // whether the new block has room.
    m_capacity = size;
}

bool CMemoryStream::SetSize(int64_t size) {
    return TARVO_BOUNDARY(false, [&] {
        clearError();
        if (size < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Size can't be less than zero");
        }
        const int64_t oldPosition = m_position;
        // Kept because SetCapacity may cut m_size, while the zero fill below must start at the
        // former end.
        const int64_t oldSize = m_size;
        SetCapacity(size);
        if (size > oldSize) {
            // Memory added by realloc is undefined, and spare capacity may still hold bytes from
            // before an earlier shrink.
            std::memset(static_cast<char*>(m_data) + oldSize, 0, size_t(size - oldSize));
        }
        m_size = size;
        if (oldPosition > m_size) {
            Seek(0, 2);
        }
        return true;
    });
}

int32_t CMemoryStream::Write(const void* buffer, uint32_t count) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        if (m_position < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Count can't less than zero");
        }
        const int64_t end = m_position + int64_t(count);
        // With the position at 0 or more, this catches just the empty write at position 0; an
        // empty write further on passes and answers 0.
        if (end <= 0) {
            TARVO_THROW(ERR_BUFFER_TOO_SMALL, "Dest buffer is not enough");
        }
        if (!buffer && count > 0) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (count > uint32_t(INT32_MAX)) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        if (end > m_size) {
            // Growth happens only past the capacity: 10 bytes written to an empty stream allocate
            // 8192, and later writes up to that end reuse the block.
            if (end > m_capacity) {
                SetCapacity(end);
            }
            m_size = end;
        }
        if (count > 0) {
            std::memcpy(static_cast<char*>(m_data) + m_position, buffer, count);
        }
        m_position = end;
        clearError();
        return static_cast<int32_t>(count);
    });
}

bool CMemoryStream::LoadFromStream(ITarvoStream* source) {
    return TARVO_BOUNDARY(false, [&] {
        if (!source) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (source->SetPosition(0) == -1) {
            TARVO_THROW_LAST_ERROR("Can't SetPosition");
        }
        const int64_t size = source->GetSize();
        if (size == -1) {
            TARVO_THROW_LAST_ERROR("Can't GetSize");
        }
        if (size <= 0) {
            TARVO_THROW(ERR_EMPTY_OBJECT, "Soure Stream is empty");
        }
        // Until this succeeds a failure leaves the old content in place; if the copy below fails,
        // the stream has already been resized.
        if (!SetSize(size)) {
            TARVO_THROW_LAST_ERROR("Can't SetSize");
        }
        Seek(0, 0);
        const int64_t copied = CopyFrom(source, size);
        if (copied == -1) {
            return false;
        }
        // Cuts off the zero-filled tail when fewer bytes arrived than the source announced; the
        // capacity stays.
        m_size = copied;
        return true;
    });
}

bool CMemoryStream::LoadFromFile(const std::string& name) {
    return TARVO_BOUNDARY(false, [&] {
        clearError();
        CFileStream file(name, 0x0020);
        return LoadFromStream(&file);
    });
}

}  // namespace TarvoBased
