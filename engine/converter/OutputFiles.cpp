#include "OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ConvertFailure.h"

extern "C" {
#include <libavutil/error.h>
}

namespace kovrane {

namespace {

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
    const std::string suffix = ".part";
    std::string pattern = folderOf(finalPath) + "/." + nameOf(finalPath) + ".XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        throw outputError(AVERROR(errno), "creating", finalPath);
    }
    // mkostemps makes the file private; the output gets the permissions any
    // new file of the user gets.
    (void)::fchmod(fd, 0666 & ~creationMask());
    ::close(fd);
    path_ = buffer.data();
}

TemporaryOutput::~TemporaryOutput() {
    discard();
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
        throw outputError(AVERROR(e), "renaming the finished output to", finalPath_);
    }
    committed_ = true;
    syncFolder(folderOf(finalPath_));
}

void TemporaryOutput::discard() {
    if (!committed_ && !path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
}

std::string partPath(const std::string& finalPath, int n) {
    const std::string name = nameOf(finalPath);
    const auto dot = name.rfind('.');
    const std::string prefix = finalPath.substr(0, finalPath.size() - name.size());
    const std::string part = "_Part" + std::to_string(n);
    if (dot == std::string::npos || dot == 0) {
        return prefix + name + part;
    }
    return prefix + name.substr(0, dot) + part + name.substr(dot);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kovrane
