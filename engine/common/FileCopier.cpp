#include "FileCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "CopyFailure.h"
#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr uint64_t kFnvStart = 14695981039346656037ull;
constexpr int64_t kSecond = 1000000000;
const char kReplaced[] =
    " of the copy was replaced by another program while the copy was made: it is another file "
    "now, not the one written";
const char kChanged[] = " of the copy was changed by another program while the copy was made";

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
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// FNV-1a over a run of bytes, continued from hash.
uint64_t fnv(uint64_t hash, const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ull;
    }
    return hash;
}

// Reads up to size bytes at offset (at the file's position when offset is
// negative), retrying interrupted and short reads; the bytes read (0 at
// the end).
std::size_t readSome(int fd, uint8_t* buffer, std::size_t size, int64_t offset,
                     const std::string& path) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = offset < 0 ? ::read(fd, buffer + got, size - got)
                                     : ::pread(fd, buffer + got, size - got,
                                               static_cast<off_t>(offset + int64_t(got)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            systemError("read", path, errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void writeAll(int fd, const uint8_t* data, std::size_t size, const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            systemError("write", path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

int64_t nanoseconds(const timespec& time) {
    return int64_t{time.tv_sec} * kSecond + time.tv_nsec;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The steps of the file system's times, as far as the times of one file
// tell: a file system keeping whole seconds (or FAT's two seconds) leaves
// no nanoseconds, one keeping tenths of microseconds (or FAT's hundredths
// of a second) leaves their trailing zeros. A file system keeping
// nanoseconds may by chance give a time with trailing zeros: the step is
// then taken as longer than it is, which costs a second read, never a
// change missed.
int64_t timeStep(const struct stat& info) {
    int64_t step = kSecond;
    for (const long part : {info.st_mtim.tv_nsec, info.st_ctim.tv_nsec}) {
        int64_t divides = 1;
        while (divides < kSecond && part % (divides * 10) == 0) {
            divides *= 10;
        }
        step = std::min(step, divides);
    }
    return step == kSecond ? 2 * kSecond : step;
}

// Whether a change to the file after readFrom, the time its read-back began
// by the clock the kernel stamps files with, gets other times than info
// holds: the read-back began at least one step of the times after the
// file's last change.
bool laterChangeShows(const struct stat& info, const timespec& readFrom) {
    const int64_t last = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
    return nanoseconds(readFrom) >= last + timeStep(info);
}

// Whether fd is open on the file of identity.
bool isFile(int fd, const TarvoBased::FileIdentity& identity) {
    TarvoBased::FileIdentity now;
    return TarvoBased::identify(fd, &now) && now.same(identity);
}

// Opens the file written at path, shown as shownPath, to read it: never
// through a link, nor waiting on a pipe put in its place. Throws as
// FileCopier::judge when nothing or a link is there.
int openWritten(const std::string& path, const std::string& shownPath) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ELOOP)) {
        tampered(quotedPath(shownPath) + " of the copy was " +
                 (errno == ENOENT ? "removed" : "replaced") +
                 " by another program while the copy was made");
    }
    if (fd < 0) {
        systemError("open", shownPath, errno);
    }
    return fd;
}

bool sameFacts(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

}  // namespace

FileCopier::FileCopier(const CopyControl& control, int64_t total)
    : control_(control), total_(total) {}

bool FileCopier::stopped() const {
    return control_.stopped && control_.stopped();
}

void FileCopier::checkStop() {
    while (control_.paused && control_.paused() && !stopped()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (stopped()) {
        throw EngineError(ERR_BAD_STATE, "The copy was stopped");
    }
}

WrittenFile FileCopier::readAll(int fd, const std::string& path) {
    std::vector<uint8_t> buffer(kChunk);
    WrittenFile held;
    held.hash = kFnvStart;
    for (;;) {
        checkStop();
        const std::size_t got = readSome(fd, buffer.data(), buffer.size(), held.bytes, path);
        if (got == 0) {
            return held;
        }
        held.hash = fnv(held.hash, buffer.data(), got);
        held.bytes += static_cast<int64_t>(got);
    }
}

WrittenFile FileCopier::copy(const std::string& from, const std::string& to, const MakeFile& make) {
    const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        systemError("open", from, errno);
    }
    TarvoBased::FileIdentity identity;
    Fd out(make(&identity));
    if (out.get() < 0) {
        systemError("create", to, errno);
    }
    std::vector<uint8_t> buffer(kChunk);
    WrittenFile source;
    source.hash = kFnvStart;
    for (;;) {
        checkStop();
        const std::size_t got = readSome(in.get(), buffer.data(), buffer.size(), -1, from);
        if (got == 0) {
            break;
        }
        writeAll(out.get(), buffer.data(), got, to);
        source.hash = fnv(source.hash, buffer.data(), got);
        source.bytes += static_cast<int64_t>(got);
        done_ += static_cast<int64_t>(got);
        if (control_.progress) {
            control_.progress(done_, total_);
        }
    }
    if (::fsync(out.get()) != 0) {
        systemError("write", to, errno);
    }
    if (control_.written) {
        control_.written(to);
    }
    // Read back, once the writer is closed (a network file system may set
    // the times then), through a descriptor on this very file: a name that
    // leads elsewhere now is another program's doing.
    const Fd back(openWritten(to, to));
    if (!isFile(back.get(), identity)) {
        tampered(quotedPath(to) + kReplaced);
    }
    out.close();
    struct stat before {};
    if (::fstat(back.get(), &before) != 0) {
        systemError("read", to, errno);
    }
    timespec readFrom{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &readFrom);
    WrittenFile written = readAll(back.get(), to);
    if (written.bytes != source.bytes || written.hash != source.hash) {
        throw EngineError(ERR_BAD_FORMAT, "The copy " + quotedPath(to) + " differs from its source");
    }
    struct stat after {};
    if (::fstat(back.get(), &after) != 0) {
        systemError("read", to, errno);
    }
    if (!sameFacts(before, after)) {
        tampered(quotedPath(to) + kChanged);
    }
    written.identity = identity;
    written.modified = before.st_mtim;
    written.changed = before.st_ctim;
    written.settled = laterChangeShows(before, readFrom);
    return written;
}

void FileCopier::judge(const std::string& path, const std::string& shownPath,
                       const WrittenFile& written) {
    const std::string named = quotedPath(shownPath);
    const Fd in(openWritten(path, shownPath));
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) {
        systemError("open", shownPath, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        tampered(named +
                 " of the copy was replaced by another program while the copy was made: it is no "
                 "plain file now");
    }
    if (!isFile(in.get(), written.identity)) {
        tampered(named + kReplaced);
    }
    if (info.st_nlink > 1) {
        tampered(named + " of the copy has " + std::to_string(info.st_nlink) +
                 " names: another program linked it elsewhere while the copy was made, and a "
                 "change made there would change the copy");
    }
    if (info.st_size != written.bytes) {
        tampered(named + " of the copy holds " + std::to_string(info.st_size) +
                 " bytes, its source " + std::to_string(written.bytes) +
                 ": another program changed it while the copy was made");
    }
    bool same = sameTime(info.st_mtim, written.modified) && sameTime(info.st_ctim, written.changed);
    if (same && !written.settled) {
        const WrittenFile held = readAll(in.get(), shownPath);
        same = held.bytes == written.bytes && held.hash == written.hash;
    }
    if (!same) {
        tampered(named + kChanged);
    }
}

}  // namespace enginecommon
