#include "DvdCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "DiscLocation.h"
#include "DiscReader.h"
#include "DvdScan.h"
#include "DvdHandles.h"
#include "EngineError.h"
#include "ScrambleCheck.h"
#include "TarvoErrors.h"

namespace enginedvd {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunk = 1 << 20;

struct FileToCopy {
    fs::path source;
    fs::path relative;  // below the destination
    int64_t size = 0;
};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

[[noreturn]] void systemError(const std::string& doing, const std::string& path, int error) {
    std::string text = "Cannot " + doing + " " + quoted(path) + ": " + std::strerror(error) +
                       " (errno " + std::to_string(error) + ")";
    if (error == ENOSPC || error == EDQUOT) {
        text += "; the destination's disk is full";
    }
    throw enginecommon::EngineError(ERR_SYSTEM_CALL, text);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// FNV-1a over a run of bytes, continued from hash.
uint64_t fnv(uint64_t hash, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

// The files a copy of location takes, in a stable order.
std::vector<FileToCopy> filesOf(const DiscLocation& location) {
    std::vector<FileToCopy> files;
    std::error_code error;
    if (location.image) {
        const fs::path image(location.readerPath);
        files.push_back(
            {image, image.filename(), static_cast<int64_t>(fs::file_size(image, error))});
        return files;
    }
    const fs::path video(location.videoFolder);
    const auto addFolder = [&](const fs::path& folder, const fs::path& below) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                entries.push_back(it->path());
            }
        }
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            files.push_back({entry, below / entry.filename(),
                             static_cast<int64_t>(fs::file_size(entry, error))});
        }
    };
    addFolder(video, "VIDEO_TS");
    for (fs::directory_iterator it(video.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory(error) && strcasecmp(it->path().filename().c_str(), "AUDIO_TS") == 0) {
            addFolder(it->path(), "AUDIO_TS");
        }
    }
    return files;
}

void refuseScrambled(const DiscLocation& location) {
    const DiscReader reader(location);
    if (isDiscScrambled(reader, scanDisc(reader))) {
        throw enginecommon::EngineError(ERR_BAD_STATE, "The disc " + quoted(location.readerPath) +
                                                           " is scrambled (CSS): it is not copied");
    }
}

void waitWhilePaused(const DiscCopyControl& control) {
    while (control.paused && control.paused() && !(control.stopped && control.stopped())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Writes source into target, returning the hash of what was read.
uint64_t copyFile(const FileToCopy& file, const fs::path& target, const DiscCopyControl& control,
                  int64_t& done, int64_t total) {
    Fd in(::open(file.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        systemError("open", file.source.string(), errno);
    }
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        systemError("create", target.string(), errno);
    }
    std::vector<uint8_t> buffer(kChunk);
    uint64_t hash = kFnvStart;
    for (;;) {
        waitWhilePaused(control);
        if (control.stopped && control.stopped()) {
            throw enginecommon::EngineError(ERR_BAD_STATE, "The copy was stopped");
        }
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            systemError("read", file.source.string(), errno);
        }
        if (got == 0) {
            break;
        }
        hash = fnv(hash, buffer.data(), static_cast<size_t>(got));
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out.get(), buffer.data() + written, got - written);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                systemError("write", target.string(), errno);
            }
            written += n;
        }
        done += got;
        if (control.progress) {
            control.progress(done, total);
        }
    }
    if (::fsync(out.get()) != 0) {
        systemError("write", target.string(), errno);
    }
    return hash;
}

uint64_t hashOf(const fs::path& path) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        systemError("read back", path.string(), errno);
    }
    std::vector<uint8_t> buffer(kChunk);
    uint64_t hash = kFnvStart;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            systemError("read back", path.string(), errno);
        }
        if (got == 0) {
            return hash;
        }
        hash = fnv(hash, buffer.data(), static_cast<size_t>(got));
    }
}

}  // namespace

int64_t discCopySize(const std::string& source) {
    int64_t total = 0;
    for (const FileToCopy& file : filesOf(locateDisc(source))) {
        total += file.size;
    }
    return total;
}

std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const DiscCopyControl& control) {
    const DiscLocation location = locateDisc(source);
    refuseScrambled(location);
    std::error_code error;
    const fs::path final(destination);
    if (fs::exists(final, error)) {
        throw enginecommon::EngineError(ERR_DUPLICATED, quoted(destination) + " already exists");
    }
    const std::vector<FileToCopy> files = filesOf(location);
    int64_t total = 0;
    for (const FileToCopy& file : files) {
        total += file.size;
    }
    const fs::path partial = final.parent_path() /
                             (final.filename().string() + ".partial-" + std::to_string(::getpid()));
    fs::remove_all(partial, error);
    if (!fs::create_directories(partial, error)) {
        systemError("create the folder", partial.string(), error.value());
    }
    try {
        int64_t done = 0;
        for (const FileToCopy& file : files) {
            const fs::path target = partial / file.relative;
            fs::create_directories(target.parent_path(), error);
            const uint64_t expected = copyFile(file, target, control, done, total);
            if (hashOf(target) != expected) {
                throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                                "The copy of " + quoted(file.source.string()) +
                                                    " differs from its source after writing");
            }
        }
        if (::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) !=
            0) {
            systemError("rename the copy to", destination, errno);
        }
    } catch (...) {
        fs::remove_all(partial, error);
        throw;
    }
    std::vector<std::string> written;
    for (const FileToCopy& file : files) {
        written.push_back((final / file.relative).string());
    }
    logDiscLine(2, "Copied the disc " + quoted(source) + " to " + quoted(destination));
    return written;
}

}  // namespace enginedvd
