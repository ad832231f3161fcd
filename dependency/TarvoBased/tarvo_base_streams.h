// The base library's byte streams: ITarvoStream, a stream with 64-bit
// positions and sizes, and the streams behind it: over a file handle
// (CHandleStream, CFileStream), over process memory (CCustomMemoryStream,
// CMemoryStream, tarvo_memory_streams.h) and over mappings
// (CShardMemStream, CFileMapReadOnlyStream, tarvo_mapped_streams.h).
//
// The operations of ITarvoStream are interface boundaries: they never throw;
// a failure answers -1 (false for the bool operations) and leaves its reason
// in the calling thread's error object. Only the operations that say so
// clear the error object on success, so success is read from the result.
// Constructors are not boundaries unless their class says so.
//
// Ownership: a stream made with new is ended with its Release, never deleted
// through an ITarvoStream pointer (the interface has no destructor). A stream
// belongs to one thread at a time and reports to that thread's error object.
#pragma once

#include <cstdint>
#include <string>

#include "sysutils_file.h"

namespace TarvoBased {

// The largest transfer buffer CopyFrom uses.
constexpr int32_t kStreamCopyChunk = 61440;

class ITarvoStream {
public:
    // The position, or -1.
    virtual int64_t GetPosition() = 0;
    // Moves to position from the start; the new position, or -1.
    virtual int64_t SetPosition(int64_t position) = 0;
    // The size in bytes, or -1.
    virtual int64_t GetSize() = 0;
    // Cuts or extends the stream; false when it cannot.
    virtual bool SetSize(int64_t size) = 0;
    // Reads up to count bytes at the position; the number read, or -1.
    virtual int32_t Read(void* buffer, uint32_t count) = 0;
    // Writes count bytes at the position; the number written, or -1.
    virtual int32_t Write(const void* buffer, uint32_t count) = 0;
    // origin 0: from the start, 1: from the position, 2: from the end. The
    // new position, or -1.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    // Copies count bytes (0: the whole source from its start) from source's
    // position to this stream's position; the number copied, or -1.
    virtual int64_t CopyFrom(ITarvoStream* source, int64_t count) = 0;
    // False in every stream of the library.
    virtual bool ReservedQuery() = 0;
    // Whether the end of the data was reached.
    virtual bool IsEof() = 0;
    // Ends the stream.
    virtual void Release() = 0;
};

// The operations that can be written with the others: GetPosition,
// SetPosition and GetSize go through the stream's own Seek; SetSize answers
// false; Release clears the thread's error object and deletes the stream.
class CTarvoStreamImpl : public ITarvoStream {
public:
    int64_t GetPosition() override;
    int64_t SetPosition(int64_t position) override;
    // Seeks to the end and back; the position is kept.
    int64_t GetSize() override;
    bool SetSize(int64_t size) override;
    // Copies through one buffer of at most kStreamCopyChunk bytes. Exactly
    // the bytes the source delivers are written; the copy ends early when
    // the source ends (Read answers 0, or -1 with ERR_END_OF_DATA) and then
    // answers the bytes copied. A negative count records ERR_BAD_PARAM
    // "Count can't be less than zero", a null source ERR_BAD_POINTER; a
    // failing Read or Write ends the copy with -1, the bytes already written
    // staying written. Clears the error object on success.
    int64_t CopyFrom(ITarvoStream* source, int64_t count) override;
    bool ReservedQuery() override;
    void Release() override;

    virtual ~CTarvoStreamImpl();
};

// A stream over a file handle it does not own: the handle stays open when
// the stream ends. Read, Write and Seek forward to the file API and report
// what it records; a Read at the end answers -1 with ERR_END_OF_DATA and
// sets the end flag, which every Write, Seek and SetSize (and so
// GetPosition, SetPosition and GetSize) clears.
class CHandleStream : public CTarvoStreamImpl {
public:
    // Throws CBaseException ERR_BAD_PARAM "CHandleStream::CHandleStream: bad
    // file handle" for INVALID_FILE_HANDLE.
    explicit CHandleStream(FileHandle handle);

    // Cuts or extends the file to size and leaves the position at 0 whatever
    // the outcome. A size the handle cannot seek to records ERR_SYSTEM_CALL
    // "Stream Size less than Seek".
    bool SetSize(int64_t size) override;
    int32_t Read(void* buffer, uint32_t count) override;
    int32_t Write(const void* buffer, uint32_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    bool IsEof() override;
    // The handle given at construction; clears the error object.
    virtual FileHandle GetHandle();

protected:
    FileHandle m_handle;
    bool m_eof = false;
};

// A stream over a file it opens itself (file_open with name and mode) and
// closes when it ends. The constructor throws a copy of the error object
// when the file cannot be opened (for example ERR_SYSTEM_CALL "file_open
// error, filename = <name>: Win32 error code: 2").
class CFileStream : public CHandleStream {
public:
    CFileStream(const std::string& name, uint16_t mode);
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
};

// The position that Seek(offset, origin) names on a stream at position with
// size bytes: offset from the start (origin 0), the position (1) or the end
// (2). False when the sum does not fit 64 bits. Throws CBaseException
// ERR_UNEXPECTED "Unexpected error" for another origin.
bool seek_target(int64_t offset, int32_t origin, int64_t position, int64_t size, int64_t* target);

// file_open(name, mode); throws a copy of the error object when that fails
// with a code recorded.
FileHandle open_file_or_throw(const std::string& name, const uint16_t& mode);

}  // namespace TarvoBased
