#include "sysutils_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BaseException.h"
#include "FileIdentity.h"
#include "OwnedPath.h"
#include "sysutils_syserror.h"

namespace TarvoBased {

namespace {

constexpr uint16_t kCreateMode = 0xFFFF;
// Indexed by the access field of an open mode and by a seek origin.
constexpr int kAccessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};

[[noreturn]] void throw_system(const std::string& what, int error) {
    TARVO_THROW(ERR_SYSTEM_CALL, system_error_text(what, error).c_str());
}

// Opens with flags and refuses folders, which are not files to read or
// write. Answers the descriptor or -1 with errno set.
int open_file(const std::string& name, int flags) {
    int fd;
    do {
        fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

}  // namespace

FileHandle file_create(const std::string& name) {
    return TARVO_BOUNDARY(INVALID_FILE_HANDLE, [&]() -> FileHandle {
        if (name.empty()) {
            TARVO_THROW(ERR_BAD_PARAM, "filename can't be empty");
        }
        const int fd = open_file(name, O_RDWR | O_CREAT | O_TRUNC);
        if (fd < 0) {
            throw_system("file_create error, filename is " + name, errno);
        }
        GetTarvoException()->Clear();
        return fd;
    });
}

FileHandle file_open(const std::string& name, uint16_t mode) {
    if (mode == kCreateMode) {
        return file_create(name);
    }
    return TARVO_BOUNDARY(INVALID_FILE_HANDLE, [&]() -> FileHandle {
        const unsigned access = mode & 0x3;
        const unsigned sharing = (mode >> 4) & 0xF;
        if (access == 3 || sharing > 4) {
            TARVO_THROW(ERR_BAD_PARAM,
                        ("file_open error: bad access mode, filename = " + name).c_str());
        }
        const int fd = open_file(name, kAccessFlags[access]);
        if (fd < 0) {
            throw_system("file_open error, filename = " + name, errno);
        }
        GetTarvoException()->Clear();
        return fd;
    });
}

int32_t file_read(FileHandle handle, void* buffer, uint32_t count) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        if (!buffer) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (count == 0) {
            return 0;
        }
        const size_t wanted = count > INT32_MAX ? size_t(INT32_MAX) : size_t(count);
        ssize_t done;
        do {
            done = ::read(handle, buffer, wanted);
        } while (done < 0 && errno == EINTR);
        if (done < 0) {
            throw_system("file_read error", errno);
        }
        if (done == 0) {
            TARVO_THROW(ERR_END_OF_DATA, "End of file");
        }
        return static_cast<int32_t>(done);
    });
}

int32_t file_write(FileHandle handle, const void* buffer, uint32_t count) {
    return TARVO_BOUNDARY(int32_t(-1), [&]() -> int32_t {
        if (!buffer) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (count > INT32_MAX) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        const char* bytes = static_cast<const char*>(buffer);
        size_t written = 0;
        // One call for a count of 0 too, so a bad handle is still reported.
        do {
            const ssize_t done = ::write(handle, bytes + written, count - written);
            if (done < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw_system("file_write error", errno);
            }
            if (done == 0 && count != 0) {
                throw_system("file_write error", ENOSPC);
            }
            written += static_cast<size_t>(done);
        } while (written < count);
        return static_cast<int32_t>(written);
    });
}

int64_t file_seek(FileHandle handle, int64_t distance, uint32_t origin) {
    return TARVO_BOUNDARY(int64_t(-1), [&]() -> int64_t {
        if (origin > 2) {
            throw_system("file_seek error", EINVAL);
        }
        const off_t position = ::lseek(handle, static_cast<off_t>(distance), kWhence[origin]);
        if (position < 0) {
            throw_system("file_seek error", errno);
        }
        return static_cast<int64_t>(position);
    });
}

bool file_set_current_end(FileHandle handle) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        const off_t position = ::lseek(handle, 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(handle, position) != 0) {
            throw_system("file_set_current_end", errno);
        }
        return true;
    });
}

void file_close(FileHandle handle) {
    TARVO_BOUNDARY_VOID([&]() {
        // After EINTR the descriptor is already released on this system;
        // closing again could hit a descriptor another thread just opened.
        if (::close(handle) != 0 && errno != EINTR) {
            throw_system("file_close error", errno);
        }
        GetTarvoException()->Clear();
    });
}

bool file_delete(const std::string& name) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (::unlink(name.c_str()) != 0) {
            throw_system("file_delete error, filename = " + name, errno);
        }
        GetTarvoException()->Clear();
        return true;
    });
}

int rename_without_replace(const std::string& source, const std::string& destination) {
    FileIdentity made;
    if (!identify(source, &made)) {
        return errno;
    }
    const StillOutcome moved = renameIfStill(source, made, destination);
    switch (moved.what) {
        case Still::Done:
            return 0;
        case Still::Taken:
            return EEXIST;
        case Still::Gone:
        case Still::Other:  // source changed in the instant between
            return ENOENT;
        case Still::Failed:
            return moved.error;
        case Still::Unproven:
            break;
    }
    return EPERM;
}

mode_t creation_mask() {
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return mask;
}

bool move_file(const std::string& source, const std::string& destination) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        const int error = rename_without_replace(source, destination);
        if (error == 0) {
            return true;
        }
        throw_system("move_file error, filename = " + source, error);
    });
}

}  // namespace TarvoBased
