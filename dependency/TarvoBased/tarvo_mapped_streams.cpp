/*
 * Serves stream operations straight from mapped memory: a named shared block mapped whole, and a
 * read-only file seen through a window that moves with the position. Both constructors contain
 * their own failures, so a failed one leaves an object whose m_valid is false and the reason in
 * the thread's error object. On the shared block, reads, writes and handed-out pointers pass the
 * same range check in transferPointer. On the file, Seek and Read call mapWindow, which drops the
 * old window before mapping the next.
 */
#include "tarvo_mapped_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BaseException.h"
#include "sysutils_path.h"
#include "sysutils_text.h"

namespace TarvoBased {

namespace {

// With pages of 4096 bytes a window spans 4096000 bytes.
constexpr uint32_t kWindowPages = 1000;

// POSIX shared-memory names are one "/" and a name without further "/".
std::string sharedMemoryName(const std::string& name) {
    // "%" is escaped too, so that different names stay different: "a/b" becomes "/a%2Fb", while
    // "a%2Fb" becomes "/a%252Fb".
    std::string result = "/";
    for (char c : name) {
        if (c == '/') {
            result += "%2F";
        } else if (c == '%') {
            result += "%25";
        } else {
            result += c;
        }
    }
    return result;
}

// The errno value itself becomes the exception's code. It is passed in because a close between the
// failure and the throw may change errno.
[[noreturn]] void throwErrno(int error, const char* message) {
    TARVO_THROW(error, message);
}

// Records instead of throwing, because its callers have no boundary around them and return their
// failure value themselves.
void recordNotSupported() {
    GetTarvoException()->Set(ERR_UNEXPECTED, "interface not support", __LINE__, __FILE__);
}

}  // namespace

// ---- CShardMemStream -----------------------------------------------------------

CShardMemStream::CShardMemStream(const char* name, uint32_t size, int mode)
    : m_name(name ? name : ""), m_size(size), m_mode(mode) {
    // As the boundary swallows the exception, the object counts as built and its destructor runs
    // even after a failure, releasing whatever had been acquired. m_valid is set last, so it
    // vouches for a complete mapping.
    TARVO_BOUNDARY_VOID([&] {
        if (m_name.empty() || m_size == 0 || (mode != 0 && mode != 1)) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        m_systemName = sharedMemoryName(m_name);
        if (mode == 0) {
            create();
        } else {
            open();
        }
        m_position = 0;
        m_valid = true;
    });
}

void CShardMemStream::create() {
    int fd;
    do {
        // O_EXCL makes an existing name fail instead of joining someone else's block; mode 0600
        // limits the block to the same user.
        fd = ::shm_open(m_systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) {
            TARVO_THROW(SHARED_MEMORY_NAME_EXISTS, "win32 error GUID repeat");
        }
        throwErrno(errno, "win32 error create file map faild");
    }
    // Set before the next steps can fail, so that the destructor removes the name even when sizing
    // or mapping goes wrong.
    m_created = true;
    // A new shared object has size 0, and touching a mapping beyond the object's end raises
    // SIGBUS, so it must be sized before use.
    if (::ftruncate(fd, off_t(m_size)) != 0) {
        const int error = errno;
        ::close(fd);
        throwErrno(error, "win32 error create file map faild");
    }
    void* view = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is saved before close can overwrite it. The mapping stays valid without the
    // descriptor.
    const int error = errno;
    ::close(fd);
    if (view == MAP_FAILED) {
        throwErrno(error, "map file failed");
    }
    m_view = view;
}

void CShardMemStream::open() {
    int fd;
    do {
        fd = ::shm_open(m_systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        TARVO_THROW(ERR_UNEXPECTED,
                    ("OpenFileMappingA faild: Win32 error code: " + int_to_string(errno)).c_str());
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        TARVO_THROW(ERR_UNEXPECTED,
                    ("OpenFileMappingA faild: Win32 error code: " + int_to_string(error)).c_str());
    }
    // mmap would accept a size beyond the block, but touching the pages past its end would kill
    // the process. A smaller size is fine and maps just the front part.
    if (int64_t(m_size) > int64_t(info.st_size)) {
        ::close(fd);
        TARVO_THROW(ERR_BAD_PARAM, "Bad param: size larger than the shared block");
    }
    void* view = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int error = errno;
    ::close(fd);
    if (view == MAP_FAILED) {
        TARVO_THROW(ERR_UNEXPECTED,
                    ("MapViewOfFile faild: Win32 error code: " + int_to_string(error)).c_str());
    }
    m_view = view;
}

CShardMemStream::~CShardMemStream() {
    if (m_view) {
        ::munmap(m_view, m_size);
    }
    // Only the creator removes the name. Processes that already mapped the block keep their
    // mapping until they unmap it.
    if (m_created) {
        // The shared memory object this one created under its name
        // (O_EXCL): a name in that namespace is no file of the user's.
        ::shm_unlink(m_systemName.c_str());
    }
}

void CShardMemStream::Release() {
    GetTarvoException()->Clear();
    delete this;
}

int64_t CShardMemStream::GetPosition() {
    return m_position;
}

int64_t CShardMemStream::SetPosition(int64_t position) {
    if (!m_valid) {
        return -1;
    }
    const uint32_t low = uint32_t(uint64_t(position));
    // The full value is tested before the cut to 32 bits is used; otherwise 4294967301 would pass
    // as 5. A refusal answers -1 without recording an error.
    if ((position >= 0 && position > int64_t(m_size)) || low > m_size) {
        return -1;
    }
    m_position = low;
    return m_position;
}

int64_t CShardMemStream::GetSize() {
    return m_size;
}

bool CShardMemStream::SetSize(int64_t) {
    return false;
}

void* CShardMemStream::transferPointer(uint32_t count) {
    // The sum is taken in 64 bits because 32 would wrap: position 10 plus count 4294967290 would
    // become 4 and seem to fit. At the very end, even a count of 0 gives null.
    if (!m_valid || m_position >= m_size || uint64_t(m_position) + count > m_size) {
        return nullptr;
    }
    return static_cast<char*>(m_view) + m_position;
}

int32_t CShardMemStream::transfer(void* to, const void* from, uint32_t count, bool write) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        void* at = transferPointer(count);
        // Transfers are all or nothing: asking for 20 bytes with 10 left answers -1 and leaves the
        // position alone. The count must also fit the signed result.
        if (!at || count > uint32_t(INT32_MAX)) {
            return -1;
        }
        if (!(write ? from : to)) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        // Read and Write each pass null for the side they do not use; the write flag picks the
        // direction.
        std::memcpy(write ? at : to, write ? from : at, count);
        m_position += count;
        return int32_t(count);
    });
}

int32_t CShardMemStream::Read(void* buffer, uint32_t count) {
    return transfer(buffer, nullptr, count, false);
}

int32_t CShardMemStream::Write(const void* buffer, uint32_t count) {
    return transfer(nullptr, buffer, count, true);
}

int64_t CShardMemStream::Seek(int64_t offset, int32_t origin) {
    return TARVO_BOUNDARY(int64_t(-1), [&]() -> int64_t {
        if (!m_valid) {
            return -1;
        }
        // Negative offsets work through 32-bit wrap-around: -10 becomes 4294967286, and added to
        // position 30 it gives 20. In a block of 100 bytes, -10 from position 5 wraps to
        // 4294967291 and is refused as past the end.
        const uint32_t low = uint32_t(uint64_t(offset));
        uint32_t target = 0;
        switch (origin) {
            case 0:
                target = low;
                break;
            case 1:
                target = m_position + low;
                break;
            case 2:
                target = m_size + low;
                break;
            default:
                TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
        }
        if (target > m_size) {
            TARVO_THROW(ERR_END_OF_DATA, "Position can't large than end");
        }
        m_position = target;
        return m_position;
    });
}

int64_t CShardMemStream::CopyFrom(ITarvoStream*, int64_t) {
    GetTarvoException()->Set(ERR_UNEXPECTED, "CShardMemStream::CopyFrom not implement", __LINE__,
                             __FILE__);
    return 0;
}

bool CShardMemStream::ReservedQuery() {
    return false;
}

bool CShardMemStream::IsEof() {
    return m_position == m_size;
}

// Hands out an address inside the mapping and advances as if the bytes had been transferred. The
// pointer is good until the stream is destroyed; on null the position stays.
void* CShardMemStream::GetReadPointer(uint32_t count) {
    void* at = transferPointer(count);
    if (at) {
        m_position += count;
    }
    return at;
}

void* CShardMemStream::GetWritePointer(uint32_t count) {
    // The mapping is both readable and writable, so one lookup serves both; bytes stored through
    // the pointer land directly in the shared block.
    return GetReadPointer(count);
}

// ---- CFileMapReadOnlyStream ----------------------------------------------------

CFileMapReadOnlyStream::CFileMapReadOnlyStream(const char* name) : m_name(name ? name : "") {
    TARVO_BOUNDARY_VOID([&] {
        // mmap accepts only offsets that are multiples of the page size, so windows are aligned to
        // it.
        const long page = ::sysconf(_SC_PAGESIZE);
        m_granularity = page > 0 ? uint32_t(page) : 4096u;
        m_windowSize = m_granularity * kWindowPages;
        if (!file_exists(m_name.c_str())) {
            TARVO_THROW(ERR_UNEXPECTED,
                        format_string("file not exists path:%s", m_name.c_str()).c_str());
        }
        m_file = file_open(m_name, 0x0040);
        if (m_file == INVALID_FILE_HANDLE) {
            TARVO_THROW(ERR_UNEXPECTED,
                        format_string("file open faild:%s::%d", m_name.c_str(), errno).c_str());
        }
        // Stores the size in m_size, which later reads, seeks and windows use as their limit.
        GetSize();
        m_valid = true;
    });
}

CFileMapReadOnlyStream::~CFileMapReadOnlyStream() {
    unmapWindow();
    if (m_file != INVALID_FILE_HANDLE) {
        file_close(m_file);
    }
}

void CFileMapReadOnlyStream::Release() {
    // file_close clears the error object on success; the caller's error
    // stays as it was.
    const CBaseException pending(GetTarvoException());
    // The saved error is a local variable, so it outlives the object; no member may be touched
    // after this line.
    delete this;
    if (GetTarvoException()->GetCode() == 0) {
        GetTarvoException()->Assign(&pending);
    }
}

void CFileMapReadOnlyStream::unmapWindow() {
    // The length comes from m_viewStart and m_viewEnd, so they must still describe the old window
    // when this runs. Clearing m_view makes a second call harmless.
    if (m_view) {
        ::munmap(m_view, size_t(m_viewEnd - m_viewStart));
        m_view = nullptr;
    }
}

bool CFileMapReadOnlyStream::mapWindow(int64_t offset) {
    unmapWindow();
    // With 4096-byte pages, offset 10000 gives a window from 8192 to 4104192, before the cut to
    // the file's size.
    m_viewStart = offset - offset % m_granularity;
    m_viewEnd = m_viewStart + m_windowSize;
    // Another process may have cut the file since it was opened; touching a
    // mapped page past the end would kill this one.
    int64_t fileSize = m_size;
    struct stat info;
    if (m_file != INVALID_FILE_HANDLE && ::fstat(m_file, &info) == 0) {
        // Taking the smaller size honours a file that shrank, while growth since the size was
        // stored is not seen.
        fileSize = std::min<int64_t>(fileSize, info.st_size);
    }
    m_viewEnd = std::min(m_viewEnd, fileSize);
    void* view = MAP_FAILED;
    // An offset that is negative or past the trimmed end skips mmap and ends in the same error
    // branch as a failed mapping.
    if (offset >= 0 && offset < m_viewEnd && m_file != INVALID_FILE_HANDLE) {
        view = ::mmap(nullptr, size_t(m_viewEnd - m_viewStart), PROT_READ, MAP_SHARED, m_file,
                      off_t(m_viewStart));
    }
    if (view == MAP_FAILED) {
        GetTarvoException()->Set(
            ERR_UNEXPECTED,
            format_string("map view failed, offset:%lld", static_cast<long long>(m_viewStart))
                .c_str(),
            __LINE__, __FILE__);
        m_viewStart = m_viewEnd = 0;
        return false;
    }
    m_view = view;
    return true;
}

int64_t CFileMapReadOnlyStream::GetPosition() {
    return m_position;
}

// Seek is the way to move this stream; setting a position is refused.
int64_t CFileMapReadOnlyStream::SetPosition(int64_t) {
    recordNotSupported();
    return -1;
}

int64_t CFileMapReadOnlyStream::GetSize() {
    // 0 doubles as "not known yet", so an empty file is looked up again on each call, while any
    // other size is kept from the first lookup.
    if (m_size == 0) {
        struct stat info;
        if (::stat(m_name.c_str(), &info) == 0) {
            m_size = info.st_size;
        }
    }
    return m_size;
}

bool CFileMapReadOnlyStream::SetSize(int64_t) {
    recordNotSupported();
    return false;
}

int32_t CFileMapReadOnlyStream::Read(void* buffer, uint32_t count) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        if (!buffer) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (!m_valid) {
            TARVO_THROW(ERR_EMPTY_OBJECT, "file map stream is not open");
        }
        int64_t n = std::min<int64_t>(count, INT32_MAX);
        // At or past the end the answer is 0 with no error recorded. A negative position skips
        // this trimming, and mapWindow then refuses it with an error.
        if (m_position >= 0) {
            n = std::max<int64_t>(0, std::min(n, m_size - m_position));
            if (n == 0) {
                return 0;
            }
        }
        // The window moves unless the whole request lies inside it. With 4096-byte pages and a
        // window from 0 to 4096000, 5000 bytes at 4095000 remap from 4091904 and arrive in one
        // piece. A request for 5000000 bytes is still cut to the window, so callers must loop on
        // the count returned.
        if (!m_view || m_position < m_viewStart || m_position + n > m_viewEnd) {
            if (!mapWindow(m_position)) {
                return -1;
            }
        }
        // One read never runs past its window.
        n = std::min(n, m_viewEnd - m_position);
        std::memcpy(buffer, static_cast<const char*>(m_view) + (m_position - m_viewStart),
                    size_t(n));
        m_position += n;
        return int32_t(n);
    });
}

int32_t CFileMapReadOnlyStream::Write(const void*, uint32_t) {
    recordNotSupported();
    return -1;
}

int64_t CFileMapReadOnlyStream::Seek(int64_t offset, int32_t origin) {
    return TARVO_BOUNDARY(int64_t(-1), [&]() -> int64_t {
        int64_t target = 0;
        // A bad origin throws inside seek_target and an overflow throws here; either way the
        // position has not changed.
        if (!seek_target(offset, origin, m_position, m_size, &target)) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        // The position is kept even if mapping fails below, because the next Read finds no window
        // and tries again.
        m_position = target;
        // The window for the next read; a position outside the file maps
        // nothing now, and a Read there reports it.
        if (m_valid && m_position >= 0 && m_position < m_size) {
            mapWindow(m_position);
        } else {
            unmapWindow();
        }
        return m_position;
    });
}

int64_t CFileMapReadOnlyStream::CopyFrom(ITarvoStream*, int64_t) {
    recordNotSupported();
    return -1;
}

bool CFileMapReadOnlyStream::ReservedQuery() {
    return false;
}

bool CFileMapReadOnlyStream::IsEof() {
    // Seek may place the position past the end, so this is not a test for equality.
    return m_position >= m_size;
}

}  // namespace TarvoBased
