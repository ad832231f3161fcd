#include "AbandonedEntries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "FileIdentity.h"
#include "NotedKinds.h"
#include "OwnedPath.h"
#include "RunRecords.h"

namespace TarvoBased {
namespace {

using records::Entry;

constexpr char kRecordPattern[] = "/run-XXXXXX";
constexpr char kSelfKind[] = "record";

// This process's record: made with its first entry, removed once nothing
// is noted in it any more.
class OwnRecord {
public:
    bool note(const Entry& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        if (fd_ < 0 && !make()) {
            return false;
        }
        if (!records::append(fd_, records::line('+', entry))) {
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

    // The entries noted inside folder.
    std::vector<Entry> inside(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        std::vector<Entry> found;
        for (const Entry& e : entries_) {
            if (records::parentOf(e.path) == folder) {
                found.push_back(e);
            }
        }
        return found;
    }

    // The entry of path now notes the file now.
    bool replace(const std::string& path, const FileIdentity& now) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        for (Entry& e : entries_) {
            if (e.path == path) {
                Entry next = e;
                next.made = now;
                if (!records::append(fd_, records::line('-', e) + records::line('+', next))) {
                    return false;
                }
                e = next;
                return true;
            }
        }
        return false;
    }

    // Forgets path, with below every entry under it too.
    void forget(const std::string& path, bool below = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        const std::string prefix = path + "/";
        std::string lines;
        for (auto e = entries_.begin(); e != entries_.end();) {
            if (e->path == path || (below && e->path.compare(0, prefix.size(), prefix) == 0)) {
                lines += records::line('-', *e);
                e = entries_.erase(e);
                if (!below) {
                    break;
                }
            } else {
                ++e;
            }
        }
        if (!lines.empty()) {
            (void)records::append(fd_, lines);
        }
        if (entries_.empty() && fd_ >= 0) {
            drop();
        }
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
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
        path_.clear();
        entries_.clear();
        pid_ = pid;
    }

    // The lock is taken before the record's first line is written: a sweep
    // that opens the file before it is locked finds no record in it and
    // leaves it alone.
    bool make() {
        const std::string folder = records::folder(true);
        if (folder.empty()) {
            return false;
        }
        std::string path = folder + kRecordPattern;
        const int fd = ::mkostemp(path.data(), O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        Entry self;
        self.path = path;
        self.kind = kSelfKind;
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0 || !identify(fd, &self.made) ||
            !records::append(fd, records::line('*', self))) {
            FileIdentity made;
            if (identify(fd, &made)) {
                (void)removeIfStill(path, made, fd);
            }
            ::close(fd);
            return false;
        }
        fd_ = fd;
        path_ = path;
        self_ = self.made;
        return true;
    }

    // Removes the record (while its name still leads to it); the lock goes
    // last.
    void drop() {
        (void)removeIfStill(path_, self_, fd_);
        ::close(fd_);
        fd_ = -1;
        path_.clear();
    }

    std::mutex mutex_;
    pid_t pid_ = 0;
    std::string path_;
    int fd_ = -1;
    FileIdentity self_;
    std::vector<Entry> entries_;
};

OwnRecord& ownRecord() {
    // Never destroyed: a thread may still note or forget while the process
    // ends.
    static OwnRecord* record = new OwnRecord;
    return *record;
}

// Whether path is gone from its file system: the nearest folder above it
// that exists lies on the file system made lies on (one that is not
// mounted now keeps its entries; one mounted again is known by its name,
// whatever device it came back on).
bool goneFrom(const std::string& path, const FileIdentity& made) {
    for (std::string folder = records::parentOf(path);; folder = records::parentOf(folder)) {
        FileIdentity there;
        if (identify(folder, &there)) {
            return there.sameFileSystem(made);
        }
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "/") {
            return false;
        }
    }
}

enum class Outcome { Keep, Forget, Removed, Left };

// Whether a removal that failed leaves the entry for good: a folder that
// holds what was not noted in it.
bool holdsOthers(const StillOutcome& outcome) {
    return outcome.what == Still::Failed && (outcome.error == ENOTEMPTY || outcome.error == EEXIST);
}

// The entries of one record whose process has ended, settled for a sweep.
class Settling {
public:
    Settling(records::EndedRecord& record, const PathTold& before, const PathTold& left)
        : record_(record), before_(before), left_(left) {}

    // What becomes of entry: removed while its path still leads to what was
    // noted (a folder with the entries noted inside it first; before is
    // told), forgotten when the path leads elsewhere now, or nowhere on a
    // file system that is there, when it stays for good (left is told), or
    // when its kind or name is none the program gives (NotedKinds.h).
    Outcome settle(const Entry& entry) {
        if (!noted::hasForm(entry.kind, entry.path)) {
            // No kind of this program's, or not named as it names that
            // kind: not its own, whatever identity the line gives.
            return forget(entry, Outcome::Forget);
        }
        FileIdentity there;
        if (!identify(entry.path, &there)) {
            const bool gone =
                (errno == ENOENT || errno == ENOTDIR) && goneFrom(entry.path, entry.made);
            return gone ? forget(entry, Outcome::Forget) : Outcome::Keep;
        }
        if (!entry.made.same(there)) {
            return forget(entry, Outcome::Forget);
        }
        if (before_) {
            before_(entry.path);
        }
        if (S_ISDIR(entry.made.type)) {
            std::vector<Entry> inside;
            for (const Entry& e : record_.entries()) {
                if (records::parentOf(e.path) == entry.path) {
                    inside.push_back(e);
                }
            }
            for (const Entry& e : inside) {
                (void)settle(e);
            }
        }
        const StillOutcome removal = removeIfStill(entry.path, entry.made);
        switch (removal.what) {
            case Still::Done:
                return forget(entry, Outcome::Removed);
            case Still::Gone:
            case Still::Other:
                return forget(entry, Outcome::Forget);
            case Still::Unproven:
                return leave(entry);
            default:
                return holdsOthers(removal) ? leave(entry) : Outcome::Keep;
        }
    }

private:
    Outcome forget(const Entry& entry, Outcome outcome) {
        record_.forget(entry);
        return outcome;
    }
    Outcome leave(const Entry& entry) {
        if (left_) {
            left_(entry.path);
        }
        return forget(entry, Outcome::Left);
    }

    records::EndedRecord& record_;
    const PathTold& before_;
    const PathTold& left_;
};

}  // namespace

bool noteMade(const std::string& path, const std::string& kind, int fd) {
    Entry entry;
    if (!(fd >= 0 ? identify(fd, &entry.made) : identify(path, &entry.made))) {
        return false;
    }
    entry.path = records::fullPath(path);
    entry.kind = kind;
    return ownRecord().note(entry);
}

void forgetMade(const std::string& path) {
    ownRecord().forget(records::fullPath(path));
}

void forgetMadeBelow(const std::string& folder) {
    ownRecord().forget(records::fullPath(folder), true);
}

bool noteReplaced(const std::string& path, int fd) {
    FileIdentity now;
    return identify(fd, &now) && ownRecord().replace(records::fullPath(path), now);
}

bool removeMade(const std::string& path) {
    const std::string full = records::fullPath(path);
    Entry entry;
    if (!ownRecord().find(full, &entry)) {
        return false;
    }
    if (S_ISDIR(entry.made.type)) {
        for (const Entry& inside : ownRecord().inside(full)) {
            (void)removeMade(inside.path);
        }
    }
    const StillOutcome removal = removeIfStill(full, entry.made);
    if (removal.what == Still::Failed && !holdsOthers(removal)) {
        return false;  // still noted: a later sweep may take it
    }
    // Gone, something else in its place, or not proven to be ours: no
    // longer this process's.
    ownRecord().forget(full);
    return removal.done();
}

int removeAbandoned(const std::string& folder, const std::string& kind, const PathTold& removed,
                    const PathTold& beforeRemoving, const PathTold& left) {
    const std::string target = records::fullPath(folder);
    int count = 0;
    for (const std::string& path : records::listed()) {
        records::EndedRecord record;
        if (!record.open(path)) {
            continue;
        }
        std::vector<Entry> here;
        for (const Entry& entry : record.entries()) {
            if (records::parentOf(entry.path) == target && (kind.empty() || entry.kind == kind)) {
                here.push_back(entry);
            }
        }
        Settling settling(record, beforeRemoving, left);
        for (const Entry& entry : here) {
            if (settling.settle(entry) == Outcome::Removed) {
                ++count;
                if (removed) {
                    removed(entry.path);
                }
            }
        }
        record.removeIfEmpty();
    }
    return count;
}

std::vector<std::string> abandonedFolders() {
    std::vector<std::string> folders;
    for (const std::string& path : records::listed()) {
        records::EndedRecord record;
        if (!record.open(path)) {
            continue;
        }
        for (const Entry& entry : record.entries()) {
            const std::string folder = records::parentOf(entry.path);
            bool listed = false;
            for (const std::string& f : folders) {
                listed = listed || f == folder;
            }
            if (!listed) {
                folders.push_back(folder);
            }
        }
        record.removeIfEmpty();
    }
    return folders;
}

}  // namespace TarvoBased
