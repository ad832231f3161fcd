// Streams over memory mappings: CShardMemStream, a fixed-size block of named
// POSIX shared memory that one process creates and others open by name, and
// CFileMapReadOnlyStream, which reads a file through a sliding read-only
// window.
//
// Both follow the boundary rule of ITarvoStream (tarvo_base_streams.h), and
// even their constructors throw nothing: a stream whose set-up failed stays
// invalid (IsValid false) with the reason in the constructing thread's error
// object. Both are made with new and ended with Release. No locks: a stream
// belongs to one thread at a time, and processes sharing a block agree among
// themselves on who writes when.
#pragma once

#include <cstdint>
#include <string>

#include "tarvo_base_streams.h"

namespace TarvoBased {

// Error code of a shared-memory name that already exists (the system's own
// number for it elsewhere; errno values never reach it).
constexpr int SHARED_MEMORY_NAME_EXISTS = 183;

// A block of shared memory named name (any text; "/" is escaped into the
// system's name). Mode 0 creates a new block of size bytes: a name that
// exists fails with code SHARED_MEMORY_NAME_EXISTS "win32 error GUID
// repeat", other system failures with the errno value as the code ("win32
// error create file map faild", "map file failed"). Mode 1 opens a block
// another stream created: a missing name fails with ERR_UNEXPECTED
// "OpenFileMappingA faild: Win32 error code: <errno>", and a size larger
// than the block with ERR_BAD_PARAM "Bad param: size larger than the shared
// block", so no transfer can run past it. An empty name, a size of 0 or
// another mode: ERR_BAD_PARAM "Bad param".
//
// The creator removes the name when it is released: streams that opened the
// block keep using it, but no new one can open it afterwards.
class CShardMemStream final : public ITarvoStream {
public:
    CShardMemStream(const char* name, uint32_t size, int mode);
    CShardMemStream(const CShardMemStream&) = delete;
    CShardMemStream& operator=(const CShardMemStream&) = delete;

    bool IsValid() const { return m_valid; }

    int64_t GetPosition() override;
    // -1 when invalid or beyond the size; a negative position is taken by its
    // low 32 bits. Nothing recorded.
    int64_t SetPosition(int64_t position) override;
    int64_t GetSize() override;
    // False: the block's size is fixed.
    bool SetSize(int64_t size) override;
    // All or nothing: -1 with nothing recorded when the stream is invalid or
    // the count does not fit between the position and the end; a null buffer
    // records ERR_BAD_POINTER.
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;
    // Targets are computed in 32 bits from the offset's low half; beyond the
    // size records ERR_END_OF_DATA "Position can't large than end".
    int64_t Seek(int64_t offset, int32_t origin) override;
    // Records ERR_UNEXPECTED "CShardMemStream::CopyFrom not implement" and
    // answers 0.
    int64_t CopyFrom(ITarvoStream* source, int64_t count) override;
    bool ReservedQuery() override;
    bool IsEof() override;
    // Clears the error object, unmaps the block and frees the object.
    void Release() override;

    // The block's bytes at the position when count of them fit, advancing
    // the position past them; null otherwise. Nothing recorded.
    void* GetReadPointer(uint32_t count);
    void* GetWritePointer(uint32_t count);

private:
    ~CShardMemStream();
    void create();
    void open();
    void* transferPointer(uint32_t count);
    // Read (to the caller's buffer) or Write (from it) of count bytes.
    int32_t transfer(void* to, const void* from, uint32_t count, bool write);

    std::string m_name;
    std::string m_systemName;
    uint32_t m_size;
    uint32_t m_position = 0;
    void* m_view = nullptr;
    bool m_valid = false;
    bool m_created = false;
    int m_mode;
};

// Reads the file name (UTF-8) through windows of 1000 pages, mapped one at a
// time as reads advance. Construction fails with ERR_UNEXPECTED "file not
// exists path:<name>" or "file open faild:<name>::<errno>". A Read ends at
// the end of its window, so a large read may answer fewer bytes than asked;
// at the end of the file it answers 0. Seek moves anywhere without a bounds
// test; Read at a position outside the file records ERR_UNEXPECTED "map
// view failed, offset:<n>". SetPosition, SetSize, Write and CopyFrom record
// ERR_UNEXPECTED "interface not support". Others may change the file while
// it is read; a window is cut to the file's size when it is mapped.
class CFileMapReadOnlyStream final : public ITarvoStream {
public:
    explicit CFileMapReadOnlyStream(const char* name);
    CFileMapReadOnlyStream(const CFileMapReadOnlyStream&) = delete;
    CFileMapReadOnlyStream& operator=(const CFileMapReadOnlyStream&) = delete;

    bool IsValid() const { return m_valid; }
    // The bytes of one window.
    uint32_t WindowSize() const { return m_windowSize; }

    int64_t GetPosition() override;
    int64_t SetPosition(int64_t position) override;
    // The file's size as found when it was opened.
    int64_t GetSize() override;
    bool SetSize(int64_t size) override;
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t CopyFrom(ITarvoStream* source, int64_t count) override;
    bool ReservedQuery() override;
    bool IsEof() override;
    // Unmaps the window, closes the file and frees the object; the error
    // object is left alone.
    void Release() override;

private:
    ~CFileMapReadOnlyStream();
    // Maps the window holding offset; false (failure recorded) when offset
    // lies outside the file or the system refuses.
    bool mapWindow(int64_t offset);
    void unmapWindow();

    FileHandle m_file = INVALID_FILE_HANDLE;
    std::string m_name;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint32_t m_granularity = 0;
    bool m_valid = false;
    void* m_view = nullptr;
    int64_t m_viewStart = 0;
    int64_t m_viewEnd = 0;
    uint32_t m_windowSize = 0;
};

}  // namespace TarvoBased
