// Memory streams: CCustomMemoryStream reads a buffer the stream owns;
// CMemoryStream grows that buffer as it is written and moves its content to
// and from other streams and files.
//
// Both follow the boundary rule of ITarvoStream (tarvo_base_streams.h); Seek
// and the operations built on it (GetPosition, SetPosition, GetSize) clear
// the thread's error object when they succeed. Unlike a file, a memory
// stream's Read at the end answers 0 without a failure; only a position
// beyond the end gives ERR_END_OF_DATA. The position may stand below 0 after
// a Seek to a negative target; Read then answers -1 with nothing recorded.
//
// The buffer is a malloc block owned by the stream and freed when it ends.
// Capacities are limited to INT32_MAX bytes: a larger one is refused with
// ERR_NO_MEMORY "No enough memory" and changes nothing. One thread at a time.
#pragma once

#include "tarvo_base_streams.h"

namespace TarvoBased {

// The largest capacity a memory stream holds.
constexpr int64_t kMemoryStreamCapacityLimit = INT32_MAX;
// Growth asks for capacities in multiples of this.
constexpr int64_t kMemoryStreamGrowth = 8192;

class CCustomMemoryStream : public CTarvoStreamImpl {
public:
    CCustomMemoryStream() = default;
    ~CCustomMemoryStream() override;
    CCustomMemoryStream(const CCustomMemoryStream&) = delete;
    CCustomMemoryStream& operator=(const CCustomMemoryStream&) = delete;

    // Clears the error object first. A null buffer records ERR_BAD_POINTER; a
    // position beyond the size ERR_END_OF_DATA "self Buffer is end".
    int32_t Read(void* buffer, uint32_t count) override;
    // A target beyond the size records ERR_END_OF_DATA "Position can't large
    // than end" and keeps the position; a bad origin ERR_UNEXPECTED.
    int64_t Seek(int64_t offset, int32_t origin) override;
    // True without a buffer or at the end.
    bool IsEof() override;

    // Hands the stream a malloc block of size bytes (the position is kept);
    // a block held before is freed. Throws CBaseException ERR_BAD_PARAM
    // "Size can't be less than zero" for a negative size.
    virtual void SetPointer(void* data, int64_t size);
    void* GetMemory() const { return m_data; }

    // Writes the whole content from its first byte at destination's
    // position; afterwards this stream's position is at its end. False for
    // an empty stream (nothing recorded) and for a null destination
    // (ERR_BAD_POINTER). Clears the error object first.
    bool SaveToStream(ITarvoStream* destination);
    // Creates or replaces the file and saves into it; an empty stream leaves
    // an empty file and answers false.
    bool SaveToFile(const std::string& name);

protected:
    void* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

class CMemoryStream : public CCustomMemoryStream {
public:
    CMemoryStream() = default;
    ~CMemoryStream() override;

    // Sets the size, zero-filling new bytes; a position beyond the new end
    // moves to it. The capacity becomes exactly size when size equals the
    // current size, else size rounded up to kMemoryStreamGrowth.
    bool SetSize(int64_t size) override;
    // Writes at the position, growing the buffer to the end of the write
    // rounded up to kMemoryStreamGrowth. A negative position records
    // ERR_BAD_PARAM "Count can't less than zero"; a write that would end at
    // or before 0 ERR_BUFFER_TOO_SMALL "Dest buffer is not enough"; a null
    // buffer ERR_BAD_POINTER. Clears the error object on success.
    int32_t Write(const void* buffer, uint32_t count) override;
    // Takes over the block as SetPointer of the base does; the capacity
    // becomes size.
    void SetPointer(void* data, int64_t size) override;

    // The buffer for capacity, which it may round up (and writes back):
    // null for 0, the current buffer when the capacity stays. A boundary:
    // clears the error object, records a failure (the buffer is then kept)
    // and answers null.
    virtual void* Realloc(int64_t& capacity);
    // Resizes the buffer to capacity as Realloc settles it; a size above the
    // new capacity is cut to it. Throws CBaseException on failure, leaving
    // everything as it was.
    void SetCapacity(int64_t capacity);
    int64_t GetCapacity() const { return m_capacity; }
    // Size and position 0, buffer freed.
    void Clear();

    // Replaces the content with the whole source (read from its start); the
    // position ends at the new end. A null source records ERR_BAD_POINTER,
    // an empty one ERR_EMPTY_OBJECT "Soure Stream is empty". A source that
    // ends before its size leaves the bytes it gave.
    bool LoadFromStream(ITarvoStream* source);
    // LoadFromStream of the file opened for reading (others may read).
    bool LoadFromFile(const std::string& name);

private:
    int64_t m_capacity = 0;
};

}  // namespace TarvoBased
