#include "VerifiedCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "AbandonedEntries.h"
#include "FileIdentity.h"
#include "EngineError.h"
#include "HiddenNames.h"
#include "LibraryLog.h"
#include "TarvoErrors.h"
#include "sysutils_file.h"

namespace enginecommon {
namespace {

namespace fs = std::filesystem;
using TarvoBased::forgetMade;
using TarvoBased::noteMade;
using TarvoBased::removeAbandoned;
using TarvoBased::removeMade;

constexpr std::size_t kChunk = 1 << 20;
constexpr uint64_t kFnvStart = 14695981039346656037ull;
const std::string kPartialTail = ".partial-";
// What partial folders are noted as (noteMade).
const std::string kCopyKind = "copy";

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Why nothing can be written where the copy goes, for an error met while
// creating, writing or renaming; "" for other errors and for reading.
std::string writeBlockedBy(const std::string& doing, int error) {
    if (doing == "read" || doing == "open") {
        return "";
    }
    switch (error) {
        case EROFS:
            return "; the destination's file system is read-only";
        case EACCES:
            return "; the destination's folder does not let this user write in it";
        case EPERM:
            return "; the destination's folder does not let anything be written in it (it may "
                   "be immutable)";
        default:
            return "";
    }
}

[[noreturn]] void systemError(const std::string& doing, const std::string& path, int error) {
    std::string text = "Cannot " + doing + " " + quoted(path) + ": " + std::strerror(error) +
                       " (errno " + std::to_string(error) + ")";
    if (error == ENOSPC || error == EDQUOT) {
        text += "; the destination's disk is full";
    }
    throw EngineError(ERR_SYSTEM_CALL, text + writeBlockedBy(doing, error));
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
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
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

// Reads up to size bytes, retrying interrupted and short reads; the bytes
// read (0 at the end).
std::size_t readSome(int fd, uint8_t* buffer, std::size_t size, const std::string& path) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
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

// Makes the partial folder partial, noted as this process's own work so
// that a sweep removes it should the process end before it does; when a
// folder not of this copy has the name, partial + "-<n>" instead. Its path;
// *identity is told the folder's.
fs::path makePartialFolder(const fs::path& partial, TarvoBased::FileIdentity* identity) {
    std::error_code error;
    fs::create_directories(partial.parent_path(), error);
    fs::path made = partial;
    for (int n = 1; ::mkdir(made.c_str(), 0777) != 0; ++n) {
        if (errno != EEXIST || n == 100) {
            systemError("create", made.string(), errno);
        }
        made = partial.string() + "-" + std::to_string(n);
    }
    TarvoBased::identify(made.string(), identity);
    if (!noteMade(made.string(), kCopyKind)) {
        writeLog("engine", 1,
                 "Cannot note the unfinished copy " + quoted(made.string()) +
                     ": should the program be killed, it stays behind");
    }
    return made;
}

// Removes the partial folder of a copy that failed or was stopped: the
// folder noted, or, when it could not be noted, the folder made while its
// name still leads to it.
void discardPartialFolder(const fs::path& partial, const TarvoBased::FileIdentity& made) {
    TarvoBased::FileIdentity now;
    if (!removeMade(partial.string()) && TarvoBased::identify(partial.string(), &now) &&
        now.same(made)) {
        std::error_code error;
        fs::remove_all(partial, error);
    }
}

// Gives the partial folder its final name, never onto something that
// appeared meanwhile (a plain rename would replace an empty folder of that
// name): 0, or the errno of the failure.
int commitPartialFolder(const fs::path& partial, const std::string& destination) {
    const int error = TarvoBased::rename_without_replace(partial.string(), destination);
    if (error == 0) {
        forgetMade(partial.string());
    }
    return error;
}

// What was read of a source file while it was copied: its bytes, and
// their hash.
struct CopiedFile {
    int64_t bytes = 0;
    uint64_t hash = kFnvStart;
};

class Copier {
public:
    Copier(const CopyControl& control, int64_t total) : control_(control), total_(total) {}

    void waitWhilePaused() {
        while (control_.paused && control_.paused()) {
            if (stopped()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool stopped() const { return control_.stopped && control_.stopped(); }

    CopiedFile copy(const std::string& from, const std::string& to) {
        Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0) {
            systemError("open", from, errno);
        }
        Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (out.get() < 0) {
            systemError("create", to, errno);
        }
        std::vector<uint8_t> buffer(kChunk);
        CopiedFile read;
        for (;;) {
            checkStop();
            const std::size_t got = readSome(in.get(), buffer.data(), buffer.size(), from);
            if (got == 0) {
                break;
            }
            writeAll(out.get(), buffer.data(), got, to);
            read.hash = fnv(read.hash, buffer.data(), got);
            read.bytes += static_cast<int64_t>(got);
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
        Fd back(::open(to.c_str(), O_RDONLY | O_CLOEXEC));
        if (back.get() < 0) {
            systemError("open", to, errno);
        }
        if (reread(back.get(), to).hash != read.hash) {
            throw EngineError(ERR_BAD_FORMAT,
                              "The copy " + quoted(to) + " differs from its source");
        }
        return read;
    }

    // The bytes and hash of what fd holds, read to its end; waits while
    // paused and throws ERR_BAD_STATE when stopped.
    CopiedFile reread(int fd, const std::string& path) {
        std::vector<uint8_t> buffer(kChunk);
        CopiedFile held;
        for (;;) {
            checkStop();
            const std::size_t got = readSome(fd, buffer.data(), buffer.size(), path);
            if (got == 0) {
                return held;
            }
            held.hash = fnv(held.hash, buffer.data(), got);
            held.bytes += static_cast<int64_t>(got);
        }
    }

private:
    void checkStop() {
        waitWhilePaused();
        if (stopped()) {
            throw EngineError(ERR_BAD_STATE, "The copy was stopped");
        }
    }

    const CopyControl& control_;
    int64_t total_;
    int64_t done_ = 0;
};

[[noreturn]] void tampered(const std::string& what) {
    throw EngineError(ERR_BAD_FORMAT, what + "; the copy is not kept");
}

// Judges the finished copy in partial against what was read of each
// source (copied[i] for files[i]) before it takes its name: another program
// may have removed, changed, replaced or added something in the partial
// folder while the files were copied. The copy must hold exactly the
// folders and files copied, no more, each file a plain file (no link)
// holding the bytes read from its source. Named as destination, the copy
// the user knows. Throws EngineError ERR_BAD_FORMAT naming what differs,
// and as Copier::reread.
void judgeAgainstSources(const fs::path& partial, const std::string& destination,
                         const std::vector<FileToCopy>& files,
                         const std::vector<CopiedFile>& copied, Copier& copier) {
    std::map<std::string, const CopiedFile*> wantedFiles;
    std::set<std::string> wantedFolders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path relative = fs::path(files[i].relative).lexically_normal();
        if (files[i].folder) {
            wantedFolders.insert(relative.string());
        } else {
            wantedFiles[relative.string()] = &copied[i];
        }
        for (fs::path up = relative.parent_path(); !up.empty(); up = up.parent_path()) {
            wantedFolders.insert(up.string());
        }
    }
    const auto shown = [&](const std::string& relative) {
        return (fs::path(destination) / relative).string();
    };
    const auto named = [&](const std::string& relative) { return quoted(shown(relative)); };
    std::set<std::string> foldersThere;
    std::error_code error;
    for (fs::recursive_directory_iterator it(partial, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = it->path().lexically_relative(partial).string();
        const fs::file_status status = it->symlink_status(error);
        const bool folder = fs::is_directory(status);
        const bool file = fs::is_regular_file(status);
        if ((folder && wantedFolders.count(relative) != 0) ||
            (file && wantedFiles.count(relative) != 0)) {
            if (folder) {
                foldersThere.insert(relative);
            }
            continue;
        }
        if (wantedFolders.count(relative) != 0 || wantedFiles.count(relative) != 0) {
            const std::string was = wantedFiles.count(relative) != 0 ? "plain file" : "folder";
            tampered(named(relative) +
                     " of the copy was replaced by another program while the "
                     "copy was made: it is no " +
                     was + " now");
        }
        tampered("The copy " + quoted(destination) + " holds " + named(relative) +
                 ", which its source does not: another program put it there while the copy "
                 "was made");
    }
    if (error) {
        systemError("read", destination, error.value());
    }
    for (const std::string& folder : wantedFolders) {
        if (foldersThere.count(folder) == 0) {
            tampered(named(folder) +
                     " of the copy was removed by another program while the "
                     "copy was made");
        }
    }
    for (const auto& [relative, read] : wantedFiles) {
        const std::string path = (partial / relative).string();
        Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (in.get() < 0 && (errno == ENOENT || errno == ELOOP)) {
            tampered(named(relative) + " of the copy was " +
                     (errno == ENOENT ? "removed" : "replaced") +
                     " by another program while the copy was made");
        }
        if (in.get() < 0 || ::fstat(in.get(), &info) != 0) {
            systemError("open", shown(relative), errno);
        }
        if (!S_ISREG(info.st_mode)) {
            tampered(named(relative) +
                     " of the copy was replaced by another program while the "
                     "copy was made: it is no plain file now");
        }
        if (info.st_size != read->bytes) {
            tampered(named(relative) + " of the copy holds " + std::to_string(info.st_size) +
                     " bytes, its source " + std::to_string(read->bytes) +
                     ": another program changed it while the copy was made");
        }
        const CopiedFile held = copier.reread(in.get(), shown(relative));
        if (held.bytes != read->bytes || held.hash != read->hash) {
            tampered(named(relative) +
                     " of the copy differs from its source: another program "
                     "changed it while the copy was made");
        }
    }
}

// A partial folder's name holds the process id, so two copies of one
// process into one destination would share it: each copy claims its folder
// here for as long as it runs, and a second copy into the same destination
// is refused at once instead of taking the first one's folder away.
class PartialClaim {
public:
    PartialClaim(const fs::path& partial, const std::string& destination) {
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(fs::absolute(partial.parent_path()), error);
        key_ = ((error ? partial.parent_path() : folder) / partial.filename()).string();
        std::lock_guard<std::mutex> lock(mutex());
        if (!claimed().insert(key_).second) {
            throw EngineError(ERR_DUPLICATED, "Another copy into " + quoted(destination) +
                                                  " is under way; this one is not made");
        }
    }
    ~PartialClaim() {
        std::lock_guard<std::mutex> lock(mutex());
        claimed().erase(key_);
    }
    PartialClaim(const PartialClaim&) = delete;
    PartialClaim& operator=(const PartialClaim&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<std::string>& claimed() {
        static std::set<std::string> folders;
        return folders;
    }

    std::string key_;
};

// path as the system resolves it (links, "." and "..", repeated and
// trailing slashes); the part that does not exist yet taken as spelled.
bool resolved(const fs::path& path, fs::path* out) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
        return false;
    }
    full = full.lexically_normal();
    *out = full.has_filename() ? full : full.parent_path();
    return true;
}

// Whether path is folder or lies below it, both resolved. below, when
// given, is told the names of path below folder (empty for folder itself).
bool isInside(const fs::path& path, const fs::path& folder, fs::path* below = nullptr) {
    fs::path root;
    fs::path target;
    if (!resolved(folder, &root) || !resolved(path, &target)) {
        return false;
    }
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end() && t != target.end(); ++r, ++t) {
        if (*r != *t) {
            return false;
        }
    }
    if (r != root.end()) {
        return false;
    }
    if (below != nullptr) {
        *below = fs::path();
        for (; t != target.end(); ++t) {
            *below /= *t;
        }
    }
    return true;
}

// text with every from replaced by to.
std::string renamedIn(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Why a copy failed when another program removed one of its folders while
// it ran (a file could then not be made, read back or renamed): the destination's
// folder, or the hidden folder the copy was being written into (partial,
// empty when it was never made), which the user knows as the copy itself.
// "" when both are there.
std::string vanishedFolder(const std::string& parent, const fs::path& partial,
                           const std::string& destination) {
    std::error_code error;
    if (!fs::is_directory(parent, error)) {
        return "The folder " + quoted(parent) + " was removed while the copy " +
               quoted(destination) + " was made in it; nothing of the copy is kept";
    }
    if (!partial.empty() && !fs::is_directory(partial, error)) {
        return "The copy " + quoted(destination) +
               " was removed by another program while it was made; nothing of it is kept";
    }
    return "";
}

}  // namespace

void refuseDestinationInside(const std::vector<std::string>& folders,
                             const std::string& destination) {
    for (const std::string& name : folders) {
        const fs::path folder(name);
        const fs::path holder = folder.parent_path();
        // Below the holder: nothing, or the name of a copy beside the
        // disc's folders; deeper, a folder of the disc (one copied, or
        // any other the disc holds, such as a DVD's AUDIO_TS on a Blu-ray
        // disc or its jacket pictures).
        fs::path below;
        const bool inHolder = isInside(destination, holder, &below);
        fs::path inside;
        if (isInside(destination, folder)) {
            inside = folder;
        } else if (inHolder && std::distance(below.begin(), below.end()) > 1) {
            inside = holder / *below.begin();
        }
        if (!inside.empty() || (inHolder && below.empty())) {
            const std::string where =
                !inside.empty() ? "lies inside the disc's folder " : "is the disc's folder ";
            throw EngineError(ERR_BAD_PARAM,
                              "The destination " + quoted(destination) + " " + where +
                                  quoted((inside.empty() ? holder : inside).string()) +
                                  ": choose a folder outside the disc");
        }
    }
}

bool isPartialFolderName(const std::string& name) {
    const std::size_t at = name.rfind(kPartialTail);
    const std::size_t digits = at == std::string::npos ? 0 : at + kPartialTail.size();
    // "." + at least one character + ".partial-" + the process id, and
    // "-<n>" when that name was taken
    if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2 ||
        digits == name.size()) {
        return false;
    }
    const std::size_t dash = name.find('-', digits);
    const auto allDigits = [&name](std::size_t from, std::size_t to) {
        return from < to && name.find_first_not_of("0123456789", from) >= to;
    };
    return dash == std::string::npos ? allDigits(digits, name.size())
                                     : allDigits(digits, dash) && allDigits(dash + 1, name.size());
}

int removeStalePartialFolders(const std::string& folder) {
    return removeAbandoned(folder, kCopyKind, [](const std::string& path) {
        writeLog("engine", 2,
                 "Removed the unfinished copy " + quoted(path) +
                     " of a disc copy that ended without cleaning up");
    });
}

std::vector<std::string> copyVerified(
    const std::vector<FileToCopy>& files, const std::string& destination,
    const CopyControl& control,
    const std::function<void(const std::string& partialFolder)>& judge) {
    std::error_code error;
    if (fs::exists(destination, error)) {
        throw EngineError(ERR_DUPLICATED,
                          "The destination " + quoted(destination) + " exists already");
    }
    const std::string overlong = overlongNameReason(destination);
    if (!overlong.empty()) {
        throw EngineError(ERR_BAD_PARAM, overlong + ": choose a shorter name for the copy");
    }
    int64_t total = 0;
    for (const FileToCopy& file : files) {
        if (file.folder) {
            continue;
        }
        struct stat info {};
        if (::stat(file.source.c_str(), &info) != 0) {
            systemError("read", file.source, errno);
        }
        total += info.st_size;
    }
    const fs::path target(destination);
    const std::string parent =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    removeStalePartialFolders(parent);
    fs::path partial =
        fs::path(parent) /
        hiddenName(parent, target.filename().string(), kPartialTail + std::to_string(::getpid()));
    const PartialClaim claim(partial, destination);
    bool made = false;
    TarvoBased::FileIdentity identity;
    try {
        partial = makePartialFolder(partial, &identity);
        made = true;
        Copier copier(control, total);
        std::vector<CopiedFile> copied(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const FileToCopy& file = files[i];
            const fs::path to = partial / file.relative;
            const fs::path folder = file.folder ? to : to.parent_path();
            fs::create_directories(folder, error);
            if (error) {
                systemError("create", folder.string(), error.value());
            }
            if (!file.folder) {
                copied[i] = copier.copy(file.source, to.string());
            }
        }
        judgeAgainstSources(partial, destination, files, copied, copier);
        if (judge) {
            judge(partial.string());
        }
        if (const int failed = commitPartialFolder(partial, destination)) {
            if (failed == EEXIST || failed == ENOTEMPTY) {
                throw EngineError(ERR_DUPLICATED,
                                  "The destination " + quoted(destination) +
                                      " appeared while the copy was made (another copy or "
                                      "program wrote it); it is left as it is, and this copy "
                                      "is removed");
            }
            systemError("rename", partial.string(), failed);
        }
    } catch (const EngineError& e) {
        // Only a partial folder that was made can have been removed; one
        // that could not be made failed for the reason the error gives.
        const std::string vanished =
            vanishedFolder(parent, made ? partial : fs::path(), destination);
        if (made) {
            discardPartialFolder(partial, identity);
        }
        if (!vanished.empty()) {
            throw EngineError(ERR_SYSTEM_CALL, vanished);
        }
        // The copy is named as the user knows it, not by its hidden folder.
        throw EngineError(e.code(), renamedIn(e.what(), partial.string(), destination));
    } catch (...) {
        if (made) {
            discardPartialFolder(partial, identity);
        }
        throw;
    }
    std::vector<std::string> written;
    for (const FileToCopy& file : files) {
        if (!file.folder) {
            written.push_back((target / file.relative).string());
        }
    }
    return written;
}

}  // namespace enginecommon
