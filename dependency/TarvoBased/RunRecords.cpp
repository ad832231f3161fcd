#include "RunRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "OwnedPath.h"
#include "sysutils_path.h"

namespace TarvoBased {
namespace records {
namespace {

namespace fs = std::filesystem;

// No objects with destructors at namespace scope: a sweep's thread may
// still be in here while the process ends.
constexpr char kFolderName[] = "run-records";
constexpr char kSelfKind[] = "record";

// A folder of this user's own at path, made when missing with private
// rights; false when it cannot be made or is not such a folder.
bool privateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The entry of one line (sign left out); false when it is not one.
bool parseLine(const std::string& text, Entry* entry) {
    std::size_t at = 1;
    std::string fields[6];
    for (std::string& field : fields) {
        const std::size_t tab = text.find('\t', at);
        if (tab == std::string::npos) {
            return false;
        }
        field = text.substr(at, tab - at);
        at = tab + 1;
    }
    entry->kind = fields[0];
    char* end = nullptr;
    entry->made.device = static_cast<dev_t>(std::strtoull(fields[1].c_str(), &end, 10));
    entry->made.fileSystem = *end == ':' ? std::string(end + 1) : std::string();
    entry->made.inode = static_cast<ino_t>(std::strtoull(fields[2].c_str(), nullptr, 10));
    entry->made.type = static_cast<mode_t>(std::strtoul(fields[3].c_str(), nullptr, 10));
    entry->made.birth = std::strtoll(fields[4].c_str(), nullptr, 10);
    entry->made.hasGeneration = fields[5] != "-";
    entry->made.generation =
        entry->made.hasGeneration ? static_cast<uint32_t>(std::strtoul(fields[5].c_str(), nullptr, 10))
                                  : 0;
    entry->path = text.substr(at);
    return !entry->path.empty() && entry->path[0] == '/';
}

bool readAll(int fd, std::string* text) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string folder(bool make) {
    const std::string state = program_state_folder();
    if (state.empty()) {
        return std::string();
    }
    const std::string records = state + "/" + kFolderName;
    if (!make) {
        return records;
    }
    std::error_code error;
    fs::create_directories(state, error);
    return privateFolder(records) ? records : std::string();
}

std::string line(char sign, const Entry& e) {
    std::string text(1, sign);
    text += e.kind + '\t' + std::to_string(e.made.device) +
            (e.made.fileSystem.empty() ? std::string() : ':' + e.made.fileSystem) + '\t' +
            std::to_string(e.made.inode) + '\t' + std::to_string(e.made.type) + '\t' +
            std::to_string(e.made.birth) + '\t' +
            (e.made.hasGeneration ? std::to_string(e.made.generation) : std::string("-")) + '\t' +
            e.path;
    text += '\0';
    return text;
}

bool append(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fdatasync(fd) == 0;
}

std::string fullPath(const std::string& path) {
    std::error_code error;
    std::string full = fs::absolute(path, error).lexically_normal().string();
    if (error) {
        full = path;
    }
    while (full.size() > 1 && full.back() == '/') {
        full.pop_back();
    }
    return full;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

EndedRecord::~EndedRecord() {
    close();
}

void EndedRecord::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    entries_.clear();
}

bool EndedRecord::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    std::string text;
    // Held exclusively by its process while that lives. A file already
    // unlinked is a record another sweep has just removed.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink == 0 || ::flock(fd_, LOCK_SH | LOCK_NB) != 0 || !identify(fd_, &self_) ||
        !readAll(fd_, &text)) {
        close();
        return false;
    }
    bool named = false;
    for (std::size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
        const std::string one = text.substr(at, end - at);
        Entry entry;
        if (one.empty() || !parseLine(one, &entry)) {
            continue;
        }
        if (!named) {
            // The first line names this very file, or this is no record.
            named = one[0] == '*' && entry.kind == kSelfKind && entry.path == path &&
                    entry.made.same(self_);
            if (!named) {
                break;
            }
        } else if (one[0] == '+') {
            entries_.push_back(entry);
        } else if (one[0] == '-') {
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                if (e->sameAs(entry)) {
                    entries_.erase(e);
                    break;
                }
            }
        }
    }
    if (!named) {
        close();
        return false;
    }
    path_ = path;
    return true;
}

void EndedRecord::forget(const Entry& entry) {
    for (auto e = entries_.begin(); e != entries_.end(); ++e) {
        if (e->sameAs(entry)) {
            (void)append(fd_, line('-', entry));
            entries_.erase(e);
            return;
        }
    }
}

void EndedRecord::removeIfEmpty() {
    if (fd_ < 0 || !entries_.empty()) {
        return;
    }
    // Only sweeps take a record's lock now, and each only forgets: empty
    // for this one, it is empty for all. The lock taken whole keeps two
    // sweeps from removing it at once.
    struct stat info {};
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd_, &info) == 0 && info.st_nlink > 0) {
        (void)removeIfStill(path_, self_, fd_);
    }
    close();
}

std::vector<std::string> listed() {
    std::vector<std::string> paths;
    const std::string records = folder(false);
    if (records.empty()) {
        return paths;
    }
    if (DIR* dir = ::opendir(records.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                paths.push_back(records + "/" + name);
            }
        }
        ::closedir(dir);
    }
    return paths;
}

}  // namespace records
}  // namespace TarvoBased
