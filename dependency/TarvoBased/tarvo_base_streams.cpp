/*
 * Builds positions, sizes and whole-stream copies out of a stream's own Seek, Read and Write, and
 * binds those three to the file API for streams over handles. Failures come back as -1 or false,
 * with the reason in the thread's error object, which CopyFrom also reads to tell a source's end
 * from a real error. CHandleStream leaves its handle open, while CFileStream opens one before its
 * base is built and closes it in its destructor.
 */
#include "tarvo_base_streams.h"

#include <algorithm>

#include "BaseException.h"
#include "res_keeper.h"

namespace TarvoBased {

// ---- CTarvoStreamImpl ----------------------------------------------------------

CTarvoStreamImpl::~CTarvoStreamImpl() = default;

int64_t CTarvoStreamImpl::GetPosition() {
    return Seek(0, 1);
}

int64_t CTarvoStreamImpl::SetPosition(int64_t position) {
    return Seek(position, 0);
}

int64_t CTarvoStreamImpl::GetSize() {
    const int64_t position = Seek(0, 1);
    if (position == -1) {
        return -1;
    }
    const int64_t size = Seek(0, 2);
    // The old position is restored even when the seek to the end failed.
    Seek(position, 0);
    return size;
}

bool CTarvoStreamImpl::SetSize(int64_t) {
    return false;
}

bool CTarvoStreamImpl::ReservedQuery() {
    return false;
}

void CTarvoStreamImpl::Release() {
    // Clearing comes before the delete, so an error recorded by the destructor, such as a failed
    // close, stays visible to the caller.
    GetTarvoException()->Clear();
    delete this;
}

int64_t CTarvoStreamImpl::CopyFrom(ITarvoStream* source, int64_t count) {
    return TARVO_BOUNDARY(int64_t(-1), [&]() -> int64_t {
        if (count < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Count can't be less than zero");
        }
        if (!source) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        // Only a count of 0 rewinds the source; a positive count copies from where the source
        // stands.
        if (count == 0) {
            if (source->SetPosition(0) == -1) {
                return -1;
            }
            count = source->GetSize();
            if (count == -1) {
                return -1;
            }
        }
        res_keeper buffer;
        buffer.Alloc(static_cast<int>(std::min<int64_t>(count, kStreamCopyChunk)));
        if (!buffer.data) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        int64_t copied = 0;
        // With a count of 100000 and a buffer of 61440 bytes, the passes ask for 61440 and then
        // 38560.
        while (copied < count) {
            const uint32_t chunk =
                static_cast<uint32_t>(std::min<int64_t>(count - copied, buffer.size));
            const int32_t got = source->Read(buffer.data, chunk);
            if (got == -1) {
                // A handle stream says "end" with -1 and ERR_END_OF_DATA: the
                // source is shorter than the count, which ends the copy.
                if (GetTarvoException()->GetCode() == ERR_END_OF_DATA) {
                    break;
                }
                return -1;
            }
            if (got == 0) {
                break;
            }
            if (Write(buffer.data, static_cast<uint32_t>(got)) == -1) {
                return -1;
            }
            copied += got;
        }
        // A copy that ended early may have left ERR_END_OF_DATA behind, which is no failure here.
        GetTarvoException()->Clear();
        return copied;
    });
}

// ---- CHandleStream -------------------------------------------------------------

CHandleStream::CHandleStream(FileHandle handle) : m_handle(handle) {
    if (handle == INVALID_FILE_HANDLE) {
        TARVO_THROW(ERR_BAD_PARAM, "CHandleStream::CHandleStream: bad file handle");
    }
}

int32_t CHandleStream::Read(void* buffer, uint32_t count) {
    const int32_t result = file_read(m_handle, buffer, count);
    // The code is checked as well because -1 also stands for real read errors, which must not set
    // the end flag.
    if (result == -1 && GetTarvoException()->GetCode() == ERR_END_OF_DATA) {
        m_eof = true;
    }
    return result;
}

int32_t CHandleStream::Write(const void* buffer, uint32_t count) {
    m_eof = false;
    return file_write(m_handle, buffer, count);
}

int64_t CHandleStream::Seek(int64_t offset, int32_t origin) {
    m_eof = false;
    return file_seek(m_handle, offset, static_cast<uint32_t>(origin));
}

bool CHandleStream::SetSize(int64_t size) {
    const bool done = TARVO_BOUNDARY_VOID([&] {
        // The file is cut or extended at the current position, so the seek has to come first.
        if (Seek(size, 0) == -1) {
            TARVO_THROW(ERR_SYSTEM_CALL, "Stream Size less than Seek");
        }
        if (!file_set_current_end(m_handle)) {
            TARVO_THROW_LAST_ERROR("file_set_current_end");
        }
    });
    Seek(0, 0);
    m_eof = false;
    return done;
}

bool CHandleStream::IsEof() {
    return m_eof;
}

FileHandle CHandleStream::GetHandle() {
    GetTarvoException()->Clear();
    return m_handle;
}

// The sum may be negative or lie past size; checking that range is left to the caller. With size
// 100, origin 2 and offset -10, the target is 90.
bool seek_target(int64_t offset, int32_t origin, int64_t position, int64_t size, int64_t* target) {
    int64_t base = 0;
    switch (origin) {
        case 0:
            break;
        case 1:
            base = position;
            break;
        case 2:
            base = size;
            break;
        default:
            TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
    return !__builtin_add_overflow(base, offset, target);
}

// ---- CFileStream ---------------------------------------------------------------

FileHandle open_file_or_throw(const std::string& name, const uint16_t& mode) {
    const FileHandle handle = file_open(name, mode);
    // A copy is thrown, so later changes to the thread's error object do not alter it. An invalid
    // handle without a recorded code passes through and is refused by the CHandleStream
    // constructor.
    if (handle == INVALID_FILE_HANDLE && GetTarvoException()->GetCode() != 0) {
        throw CBaseException(GetTarvoException());
    }
    return handle;
}

CFileStream::CFileStream(const std::string& name, uint16_t mode)
    : CHandleStream(open_file_or_throw(name, mode)) {}

CFileStream::~CFileStream() {
    if (m_handle == INVALID_FILE_HANDLE) {
        return;
    }
    // A successful close clears the error object, which may still hold the
    // failure of the operation that used this stream; only a failed close
    // replaces it.
    const CBaseException pending(GetTarvoException());
    file_close(m_handle);
    // Code 0 means that the close succeeded and wiped the earlier error, so that error is put
    // back.
    if (GetTarvoException()->GetCode() == 0) {
        GetTarvoException()->Assign(&pending);
    }
}

}  // namespace TarvoBased
