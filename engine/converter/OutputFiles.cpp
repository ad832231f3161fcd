#include "OutputFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AbandonedEntries.h"
#include "ConvertFailure.h"
#include "EngineLog.h"
#include "HiddenNames.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kovrane {

namespace {

const std::string kTemporarySuffix = ".part";
constexpr std::size_t kRandomLetters = 6;  // mkostemps' "XXXXXX"
// A temporary file exists for an instant before its writer locks it; one
// written to this recently is never taken for a stale one.

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's file creation mask, read without changing it (umask()
// would, for every thread at once); the usual 022 when it cannot be read.
mode_t creationMask() {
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

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& finalPath) : finalPath_(finalPath) {
    refuseFolderName(finalPath);
    const std::string folder = folderOf(finalPath);
    removeStaleTemporaries(folder);
    // A final name near the file system's limit gets a shortened stem
    // here: the temporary name must fit wherever the final one does.
    const std::string pattern =
        folder + "/" +
        enginecommon::hiddenName(folder, nameOf(finalPath),
                                 "." + std::string(kRandomLetters, 'X') + kTemporarySuffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        throw outputError(AVERROR(errno), "creating", finalPath);
    }
    // Held until the file is renamed or removed, and by the system until the
    // process ends. A file system without locks leaves the file unlocked,
    // and removeStaleTemporaries() then never takes it for stale either.
    (void)::flock(fd, LOCK_EX);
    // mkostemps makes the file private; the output gets the permissions any
    // new file of the user gets.
    (void)::fchmod(fd, 0666 & ~creationMask());
    lockFd_ = fd;
    path_ = buffer.data();
}

TemporaryOutput::~TemporaryOutput() {
    discard();
    unlock();
}

void TemporaryOutput::unlock() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void TemporaryOutput::commit(bool replace) {
    int result;
    if (replace) {
        result = ::rename(path_.c_str(), finalPath_.c_str());
    } else {
        result =
            ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, finalPath_.c_str(), RENAME_NOREPLACE);
    }
    if (result != 0) {
        const int e = errno;
        if (e == EEXIST) {
            throw StageError(FailureKind::OutputError,
                             "The output \"" + finalPath_ + "\" already exists");
        }
        StageError error = outputError(AVERROR(e), "renaming the finished output to", finalPath_);
        if (::unlink(path_.c_str()) != 0) {
            // The folder no longer lets its files change (made read-only,
            // say): the complete output stays where it is, and the user must
            // learn where.
            throw StageError(error.kind(), std::string(error.what()) +
                                               "; the finished output stays as \"" + path_ + "\"");
        }
        path_.clear();
        unlock();
        throw error;
    }
    committed_ = true;
    unlock();
    syncFolder(folderOf(finalPath_));
}

void TemporaryOutput::discard() {
    if (!committed_ && !path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

bool isTemporaryName(const std::string& name) {
    const std::size_t suffix = kTemporarySuffix.size();
    // "." + at least one character + "." + the random letters + ".part"
    if (name.size() < 3 + kRandomLetters + suffix || name[0] != '.' ||
        name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) {
        return false;
    }
    const std::size_t dot = name.size() - suffix - kRandomLetters - 1;
    if (name[dot] != '.') {
        return false;
    }
    for (std::size_t i = dot + 1; i < dot + 1 + kRandomLetters; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c > 127 || !std::isalnum(c)) {
            return false;
        }
    }
    return true;
}

int removeStaleTemporaries(const std::string& folder) {
    int removed = 0;
    for (const enginecommon::AbandonedEntry& entry :
         enginecommon::lockAbandonedEntries(folder, isTemporaryName, O_NONBLOCK)) {
        const std::string path = folder + "/" + entry.name;
        if (::unlink(path.c_str()) == 0) {
            ++removed;
            logLine(kLogInfo, "Removed the unfinished output \"" + path +
                                  "\" of a conversion that ended without cleaning up");
        }
        ::close(entry.fd);
    }
    return removed;
}

void refuseOverlongName(const std::string& finalPath) {
    const std::string reason = enginecommon::overlongNameReason(finalPath);
    if (!reason.empty()) {
        throw StageError(FailureKind::BadJob, reason + ": choose a shorter output name");
    }
}

void refuseFolderName(const std::string& finalPath, bool splitBySize) {
    const std::string path = splitBySize ? partPath(finalPath, 1) : finalPath;
    struct stat info {};
    // A link to a folder is replaced like any link; only a folder itself
    // cannot be.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        throw StageError(FailureKind::BadJob, "The output \"" + path +
                                                  "\" is an existing folder: choose another "
                                                  "name for the output");
    }
}

std::string partPath(const std::string& finalPath, int n) {
    const std::string name = nameOf(finalPath);
    const auto dot = name.rfind('.');
    const std::string prefix = finalPath.substr(0, finalPath.size() - name.size());
    const std::string part = "_Part" + std::to_string(n);
    const bool extension = dot != std::string::npos && dot != 0;
    const std::string stem = extension ? name.substr(0, dot) : name;
    const std::string ext = extension ? name.substr(dot) : "";
    const std::size_t limit = enginecommon::nameLimit(folderOf(finalPath));
    const std::size_t fixed = part.size() + ext.size();
    return prefix + enginecommon::fitName(stem, limit > fixed ? limit - fixed : 1) + part + ext;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kovrane
