#include "RunRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "NotedMaking.h"
#include "OwnedPath.h"
#include "SipHash.h"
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

// One line as read: the entry, and the <seal> field with where it lies in
// the text ("" when the line has none).
struct Read {
    Entry entry;
    std::string seal;
    std::size_t sealAt = 0;
};

// The entry of one line (sign left out); false when it is not one.
bool parseLine(const std::string& text, Read* read) {
    Entry* entry = &read->entry;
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
    // A path begins with '/', a seal never does.
    if (at < text.size() && text[at] != '/') {
        const std::size_t tab = text.find('\t', at);
        if (tab == std::string::npos) {
            return false;
        }
        read->seal = text.substr(at, tab - at);
        read->sealAt = at;
        at = tab + 1;
    }
    entry->path = text.substr(at);
    return !entry->path.empty() && entry->path[0] == '/';
}

// The key's 16 bytes from its hex digits; false when it is no key.
bool keyBytes(const std::string& key, unsigned char (&bytes)[kSipHashKeyBytes]) {
    if (key.size() != 2 * kSipHashKeyBytes) {
        return false;
    }
    for (std::size_t i = 0; i < kSipHashKeyBytes; ++i) {
        char* end = nullptr;
        const std::string pair = key.substr(2 * i, 2);
        bytes[i] = static_cast<unsigned char>(std::strtoul(pair.c_str(), &end, 16));
        if (end != pair.c_str() + 2) {
            return false;
        }
    }
    return true;
}

// The seal of unsealed (a line as written without its seal) under key: 16
// hex digits; "" when key is no key.
std::string sealOf(const std::string& unsealed, const std::string& key) {
    unsigned char bytes[kSipHashKeyBytes];
    if (!keyBytes(key, bytes)) {
        return std::string();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(sipHash24(bytes, unsealed.data(), unsealed.size())));
    return text;
}

// Whether read, one line of text, carries the seal its text has under key.
bool sealedWith(const std::string& text, const Read& read, const std::string& key) {
    if (read.seal.empty()) {
        return false;
    }
    const std::string unsealed =
        text.substr(0, read.sealAt) + text.substr(read.sealAt + read.seal.size() + 1);
    return read.seal == sealOf(unsealed, key);
}

// A record's text as read: whether its first line names the file (path,
// self), its key, the entries noted and not forgotten, and whether it was
// cut short inside a line. Lines of a record with a key count only where
// sealed with it.
struct Parsed {
    bool named = false;
    std::string key;
    std::vector<Entry> entries;
    bool cut = false;
};

Parsed parse(const std::string& text, const std::string& path, const FileIdentity& self) {
    Parsed parsed;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
        const std::string one = text.substr(at, end - at);
        Read read;
        if (one.empty() || !parseLine(one, &read)) {
            continue;
        }
        const Entry& entry = read.entry;
        if (!parsed.named) {
            // The first line names this very file, or this is no record.
            parsed.named = one[0] == '*' && entry.kind == kSelfKind && entry.path == path &&
                           entry.made.same(self);
            if (!parsed.named) {
                return parsed;
            }
            parsed.key = read.seal;
            continue;
        }
        if (!parsed.key.empty() && !sealedWith(one, read, parsed.key)) {
            continue;
        }
        if (one[0] == '+') {
            parsed.entries.push_back(entry);
        } else if (one[0] == '-') {
            for (auto e = parsed.entries.begin(); e != parsed.entries.end(); ++e) {
                if (e->sameAs(entry)) {
                    parsed.entries.erase(e);
                    break;
                }
            }
        }
    }
    parsed.cut = at < text.size();
    return parsed;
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

std::string newKey() {
    unsigned char bytes[kSipHashKeyBytes] = {};
    randomBytes(bytes, sizeof bytes);
    std::string key;
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        key += pair;
    }
    return key;
}

std::string line(char sign, const Entry& e, const std::string& key) {
    const std::string fields =
        std::string(1, sign) + e.kind + '\t' + std::to_string(e.made.device) +
        (e.made.fileSystem.empty() ? std::string() : ':' + e.made.fileSystem) + '\t' +
        std::to_string(e.made.inode) + '\t' + std::to_string(e.made.type) + '\t' +
        std::to_string(e.made.birth) + '\t' +
        (e.made.hasGeneration ? std::to_string(e.made.generation) : std::string("-")) + '\t';
    std::string text = fields + e.path;
    if (!key.empty()) {
        text = fields + (sign == '*' ? key : sealOf(text, key)) + '\t' + e.path;
    }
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
    key_.clear();
    cut_ = false;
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
    Parsed parsed = parse(text, path, self_);
    if (!parsed.named) {
        close();
        return false;
    }
    path_ = path;
    key_ = parsed.key;
    cut_ = parsed.cut;
    entries_ = std::move(parsed.entries);
    return true;
}

void EndedRecord::forget(const Entry& entry) {
    for (auto e = entries_.begin(); e != entries_.end(); ++e) {
        if (e->sameAs(entry)) {
            // A line written after one cut short would end it, and the
            // record would no longer show it was cut: it is left as found.
            if (!cut_) {
                (void)append(fd_, line('-', entry, key_));
            }
            entries_.erase(e);
            return;
        }
    }
}

void EndedRecord::removeIfEmpty() {
    if (fd_ < 0 || !entries_.empty() || cut_) {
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

Census census() {
    Census found;
    for (const std::string& path : listed()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno != ENOENT) {
                found.unreadable.push_back(path);
            }
            continue;
        }
        struct stat info {};
        FileIdentity self;
        std::string text;
        const bool file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                          info.st_uid == ::geteuid() && identify(fd, &self) && readAll(fd, &text);
        // A record its process is still making or writing (its lock held)
        // may not be whole yet: only what it already notes counts.
        const bool live = file && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (file && info.st_nlink == 0) {
            continue;  // removed since it was listed
        }
        const Parsed parsed = file ? parse(text, path, self) : Parsed();
        if (!live && (!parsed.named || parsed.cut)) {
            found.unreadable.push_back(path);
        }
        for (const Entry& entry : parsed.entries) {
            found.noted.insert(entry.path);
        }
    }
    return found;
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
