#include "AbandonedEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "FileIdentity.h"
#include "OwnedPath.h"
#include "sysutils_path.h"

namespace TarvoBased {
namespace {

namespace fs = std::filesystem;

const std::string kRecordPrefix = "kovrane-run-";
const std::string kLockName = "lock";
const std::string kLockBeingMade = "lock.new";
const std::string kRecordName = "made";
const std::string kRecordBeingWritten = "made.new";

// One noted file or folder.
struct Entry {
    std::string path;  // absolute
    std::string kind;
    FileIdentity made;

    bool sameAs(const Entry& other) const { return path == other.path && made.same(other.made); }
};

// "<sign><kind>\t<device>\t<inode>\t<type>\t<birth>\t[g<generation>\t]<path>"
// and a zero byte (a path holds any byte but zero, and begins with '/');
// sign '+' notes the entry, '-' forgets it.
std::string recordLine(char sign, const Entry& e) {
    std::string text(1, sign);
    text += e.kind + '\t' + std::to_string(e.made.device) + '\t' + std::to_string(e.made.inode) +
            '\t' + std::to_string(e.made.type) + '\t' + std::to_string(e.made.birth) + '\t';
    if (e.made.hasGeneration) {
        text += 'g' + std::to_string(e.made.generation) + '\t';
    }
    text += e.path;
    text += '\0';
    return text;
}

// The entry of one line (sign left out); false when it is not one.
bool parseLine(const std::string& line, Entry* entry) {
    std::size_t at = 1;
    std::string fields[5];
    for (std::string& field : fields) {
        const std::size_t tab = line.find('\t', at);
        if (tab == std::string::npos) {
            return false;
        }
        field = line.substr(at, tab - at);
        at = tab + 1;
    }
    entry->kind = fields[0];
    entry->made.device = static_cast<dev_t>(std::strtoull(fields[1].c_str(), nullptr, 10));
    entry->made.inode = static_cast<ino_t>(std::strtoull(fields[2].c_str(), nullptr, 10));
    entry->made.type = static_cast<mode_t>(std::strtoul(fields[3].c_str(), nullptr, 10));
    entry->made.birth = std::strtoll(fields[4].c_str(), nullptr, 10);
    const std::size_t tab = line.find('\t', at);
    if (line.compare(at, 1, "g") == 0 && tab != std::string::npos) {
        entry->made.generation =
            static_cast<uint32_t>(std::strtoul(line.c_str() + at + 1, nullptr, 10));
        entry->made.hasGeneration = true;
        at = tab + 1;
    }
    entry->path = line.substr(at);
    return !entry->path.empty() && entry->path[0] == '/';
}

bool writeAll(int fd, const std::string& text) {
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
    return true;
}

// Writes text into path (appended, or replacing what is there) and onto
// the disk: an entry must outlast the machine going down as the work it
// notes does.
bool writeRecord(const std::string& path, const std::string& text, bool append) {
    const int fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, text) && ::fdatasync(fd) == 0;
    ::close(fd);
    return written;
}

// The entries noted and not forgotten in the record file at path (none when
// there is no such file); false when it cannot be read, or is not this
// user's.
bool readRecord(const std::string& path, std::vector<Entry>* entries) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A line the writer did not end (the machine went down) is no entry.
    for (std::size_t at = 0, end; ok && (end = text.find('\0', at)) != std::string::npos;
         at = end + 1) {
        const std::string line = text.substr(at, end - at);
        Entry entry;
        if (line.empty() || !parseLine(line, &entry)) {
            continue;
        }
        if (line[0] == '+') {
            entries->push_back(entry);
        } else if (line[0] == '-') {
            for (auto e = entries->begin(); e != entries->end(); ++e) {
                if (e->sameAs(entry)) {
                    entries->erase(e);
                    break;
                }
            }
        }
    }
    return ok;
}

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    return error ? path : full.string();
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Removes the file or folder of entry, which path was just seen to lead
// to (a file only while proven to be it: removeIfStill).
Still removeEntry(const Entry& entry) {
    if (S_ISDIR(entry.made.type)) {
        std::error_code error;
        fs::remove_all(entry.path, error);
        return error ? Still::Failed : Still::Done;
    }
    return removeIfStill(entry.path, entry.made).what;
}

// Removes the record folder whose lock the caller holds.
void removeRecordFolder(const std::string& folder) {
    ::unlink((folder + "/" + kRecordName).c_str());
    ::unlink((folder + "/" + kLockName).c_str());
    ::rmdir(folder.c_str());
}

// This process's record: made with its first entry, removed once nothing
// is noted in it any more.
class OwnRecord {
public:
    bool note(const Entry& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        if (folder_.empty() && !make()) {
            return false;
        }
        if (!writeRecord(folder_ + "/" + kRecordName, recordLine('+', entry), true)) {
            if (entries_.empty()) {
                drop();
            }
            return false;
        }
        entries_.push_back(entry);
        return true;
    }

    // The entry noted for path, if any (into *entry).
    bool find(const std::string& path, Entry* entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        for (const Entry& e : entries_) {
            if (e.path == path) {
                *entry = e;
                return true;
            }
        }
        return false;
    }

    void forget(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        for (auto e = entries_.begin(); e != entries_.end(); ++e) {
            if (e->path == path) {
                (void)writeRecord(folder_ + "/" + kRecordName, recordLine('-', *e), true);
                entries_.erase(e);
                break;
            }
        }
        if (entries_.empty() && !folder_.empty()) {
            drop();
        }
    }

    std::string folder() {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        return folder_;
    }

private:
    // In a child forked from the process that made the record, the record
    // is the parent's: the child keeps none of it (closing the descriptor
    // leaves the parent's lock in place).
    void adopt() {
        const pid_t pid = ::getpid();
        if (pid_ == pid) {
            return;
        }
        if (lock_ >= 0) {
            ::close(lock_);
        }
        lock_ = -1;
        folder_.clear();
        entries_.clear();
        pid_ = pid;
    }

    // The lock is in place before it has its name: a sweep that finds the
    // name finds it held.
    bool make() {
        std::string pattern = temporary_folder() + "/" + kRecordPrefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        const std::string lockBeingMade = pattern + "/" + kLockBeingMade;
        const int fd =
            ::open(lockBeingMade.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
            ::rename(lockBeingMade.c_str(), (pattern + "/" + kLockName).c_str()) != 0) {
            if (fd >= 0) {
                ::close(fd);
            }
            ::unlink(lockBeingMade.c_str());
            ::rmdir(pattern.c_str());
            return false;
        }
        lock_ = fd;
        folder_ = pattern;
        return true;
    }

    // Removes the record; the lock goes last.
    void drop() {
        removeRecordFolder(folder_);
        ::close(lock_);
        lock_ = -1;
        folder_.clear();
    }

    std::mutex mutex_;
    pid_t pid_ = 0;
    std::string folder_;
    int lock_ = -1;
    std::vector<Entry> entries_;
};

OwnRecord& ownRecord() {
    // Never destroyed: a thread may still note or forget while the process
    // ends.
    static OwnRecord* record = new OwnRecord;
    return *record;
}

// Whether path is gone from its file system: the nearest folder above it
// that exists lies on device (a file system that is not mounted now keeps
// its entries).
bool goneFrom(const std::string& path, dev_t device) {
    for (std::string folder = parentOf(path);; folder = parentOf(folder)) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0) {
            return info.st_dev == device;
        }
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "/") {
            return false;
        }
    }
}

enum class Outcome { Keep, Forget, Removed, Left };

using Told = std::function<void(const std::string& path)>;

// What becomes of an entry of a record whose process has ended: removed
// when take and its path still leads to what was noted (before is told
// first); forgotten when the path leads elsewhere now, or nowhere on a file
// system that is there; left (and forgotten) where nothing proves the file
// there is the one noted (no birth time nor generation number kept).
Outcome settle(const Entry& entry, bool take, const Told& before) {
    FileIdentity there;
    if (!identify(entry.path, &there)) {
        return (errno == ENOENT || errno == ENOTDIR) && goneFrom(entry.path, entry.made.device)
                   ? Outcome::Forget
                   : Outcome::Keep;
    }
    if (!entry.made.same(there)) {
        return Outcome::Forget;
    }
    if (!take) {
        return Outcome::Keep;
    }
    if (before) {
        before(entry.path);
    }
    switch (removeEntry(entry)) {
        case Still::Done:
            return Outcome::Removed;
        case Still::Unproven:
            return Outcome::Left;
        case Still::Gone:
        case Still::Other:
            return Outcome::Forget;
        default:
            return Outcome::Keep;
    }
}

// Sweeps the record folder record when its process has ended (nobody holds
// its lock): entries of kind in the folder target are taken. Answers how
// many were removed.
int sweepRecord(const std::string& record, const struct stat* target, const std::string& kind,
                const Told& before, const Told& removed, const Told& left) {
    struct stat info {};
    // Only this user's own record folders: another's record could name
    // anything at all.
    if (::lstat(record.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return 0;
    }
    const int lock = ::open((record + "/" + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) {
        return 0;  // being made or removed this instant
    }
    struct stat held {};
    std::vector<Entry> entries;
    // Held by its process while it lives, and by another sweep while it
    // looks; a lock file already unlinked belongs to a record another sweep
    // has just removed.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::fstat(lock, &held) != 0 || held.st_nlink == 0 ||
        held.st_uid != ::geteuid() || !readRecord(record + "/" + kRecordName, &entries)) {
        ::close(lock);
        return 0;
    }
    int count = 0;
    std::vector<Entry> kept;
    for (const Entry& entry : entries) {
        struct stat parent {};
        const bool take = target != nullptr && entry.kind == kind &&
                          ::stat(parentOf(entry.path).c_str(), &parent) == 0 &&
                          parent.st_dev == target->st_dev && parent.st_ino == target->st_ino;
        switch (settle(entry, take, before)) {
            case Outcome::Keep:
                kept.push_back(entry);
                break;
            case Outcome::Removed:
                ++count;
                if (removed) {
                    removed(entry.path);
                }
                break;
            case Outcome::Left:
                if (left) {
                    left(entry.path);
                }
                break;
            case Outcome::Forget:
                break;
        }
    }
    if (kept.empty()) {
        removeRecordFolder(record);
    } else if (kept.size() != entries.size()) {
        std::string text;
        for (const Entry& entry : kept) {
            text += recordLine('+', entry);
        }
        const std::string rewritten = record + "/" + kRecordBeingWritten;
        if (writeRecord(rewritten, text, false)) {
            ::rename(rewritten.c_str(), (record + "/" + kRecordName).c_str());
        }
    }
    ::close(lock);
    return count;
}

}  // namespace

bool noteMade(const std::string& path, const std::string& kind, int fd) {
    Entry entry;
    if (!(fd >= 0 ? identify(fd, &entry.made) : identify(path, &entry.made))) {
        return false;
    }
    entry.path = absolutePath(path);
    entry.kind = kind;
    return ownRecord().note(entry);
}

void forgetMade(const std::string& path) {
    ownRecord().forget(absolutePath(path));
}

bool removeMade(const std::string& path) {
    const std::string full = absolutePath(path);
    Entry entry;
    if (!ownRecord().find(full, &entry)) {
        return false;
    }
    FileIdentity now;
    const Still result = identify(full, &now) && entry.made.same(now) ? removeEntry(entry)
                                                                      : Still::Other;
    if (result == Still::Failed) {
        return false;  // still noted: a later sweep may take it
    }
    // Gone, something else in its place, or not to be told from it: no
    // longer this process's.
    ownRecord().forget(full);
    return result == Still::Done;
}

int removeAbandoned(const std::string& folder, const std::string& kind,
                    const std::function<void(const std::string& path)>& removed,
                    const std::function<void(const std::string& path)>& beforeRemoving,
                    const std::function<void(const std::string& path)>& left) {
    struct stat target {};
    const bool there = ::stat(folder.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    const std::string tmp = temporary_folder();
    std::vector<std::string> records;
    if (DIR* dir = ::opendir(tmp.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.compare(0, kRecordPrefix.size(), kRecordPrefix) == 0) {
                records.push_back(tmp + "/" + name);
            }
        }
        ::closedir(dir);
    }
    const std::string own = ownRecord().folder();
    int count = 0;
    for (const std::string& record : records) {
        if (record != own) {
            count +=
                sweepRecord(record, there ? &target : nullptr, kind, beforeRemoving, removed, left);
        }
    }
    return count;
}

}  // namespace TarvoBased
