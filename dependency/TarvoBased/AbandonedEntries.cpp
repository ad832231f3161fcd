#include "AbandonedEntries.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "FileIdentity.h"
#include "NotedKinds.h"
#include "OwnedPath.h"
#include "RunRecords.h"
#include "TarvoRuntime.h"
#include "UnrecordedWork.h"

namespace TarvoBased {
namespace {

using records::Entry;

constexpr char kRecordPattern[] = "/run-XXXXXX";
constexpr char kSelfKind[] = "record";
// What a commit notes (renameIfStill): a placeholder it makes, a file given
// up, and the name that file had.
constexpr const char* kPlaceholderKind = noted::kPlaceholder;
constexpr const char* kGivenUpKind = noted::kGivenUp;
constexpr const char* kGivenUpNameKind = noted::kGivenUpName;
constexpr const char* kPlaceholderForKind = noted::kPlaceholderFor;

bool isCommitKind(const std::string& kind) {
    return kind == kPlaceholderKind || kind == kGivenUpKind || kind == kGivenUpNameKind ||
           kind == kPlaceholderForKind || kind == noted::kSeries || kind == noted::kSeriesPart;
}

// The kinds that only say something of another entry, never acted on
// themselves: settled with the entry they speak of.
bool speaksOfAnother(const std::string& kind) {
    return kind == kGivenUpNameKind || kind == kPlaceholderForKind || kind == noted::kSeries ||
           kind == noted::kSeriesPart;
}

// Whether entry is of kind; an empty kind stands for any kind but a
// commit's, which are acted on by kind only.
bool ofKind(const Entry& entry, const std::string& kind) {
    return kind.empty() ? !isCommitKind(entry.kind) : entry.kind == kind;
}

// An entry noted before its file was made: nothing is known of the file.
bool pending(const Entry& entry) {
    return entry.made.type == 0;
}

// Whether two entries were noted with one identity, field for field.
bool sameNoted(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.fileSystem == b.fileSystem && a.inode == b.inode &&
           a.type == b.type && a.birth == b.birth && a.hasGeneration == b.hasGeneration &&
           a.generation == b.generation;
}

// The entry of the name a file given up had: of the given-up entry's folder
// and file.
bool namesGivenUp(const Entry& name, const Entry& givenUp) {
    return name.kind == kGivenUpNameKind &&
           records::parentOf(name.path) == records::parentOf(givenUp.path) &&
           sameNoted(name.made, givenUp.made);
}

// Whether entry is the source a commit gives the name of placeholderFor (an
// entry of that kind): an unfinished output, a partial copy or a file
// given up or a save, noted in the placeholder's folder with that identity.
bool sourceOf(const Entry& entry, const Entry& placeholderFor) {
    return (entry.kind == noted::kOutput || entry.kind == noted::kDiscCopy ||
            entry.kind == kGivenUpKind || entry.kind == noted::kSaving) &&
           records::parentOf(entry.path) == records::parentOf(placeholderFor.path) &&
           sameNoted(entry.made, placeholderFor.made);
}

// How often the record is looked at where no notice comes.
constexpr int kRecordLookMs = 5000;

void watchRecord();

// This process's record: made with its first entry, removed once nothing
// is noted in it any more.
class OwnRecord {
public:
    bool note(const Entry& entry) { return noteAll({entry}); }

    // Notes entries in one write.
    bool noteAll(const std::vector<Entry>& entries) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        if (fd_ < 0 && !make()) {
            return false;
        }
        std::string lines;
        for (const Entry& entry : entries) {
            lines += records::line('+', entry, key_);
        }
        if (!records::append(fd_, lines)) {
            if (entries_.empty()) {
                drop();
            }
            return false;
        }
        entries_.insert(entries_.end(), entries.begin(), entries.end());
        return true;
    }

    void lockForFork() { mutex_.lock(); }
    void unlockAfterFork() { mutex_.unlock(); }

    // The record's path ("" while there is none).
    std::string path() {
        std::lock_guard<std::mutex> lock(mutex_);
        return path_;
    }

    // The entry noted for path, if any (into *entry).
    bool find(const std::string& path, Entry* entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        for (const Entry& e : entries_) {
            if (e.path == path && ofKind(e, std::string())) {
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
            if (records::parentOf(e.path) == folder && ofKind(e, std::string())) {
                found.push_back(e);
            }
        }
        return found;
    }

    // The entry of path (of kind; with pendingOnly, one noted as about to
    // be made: an entry is completed once) now notes the file now.
    bool replace(const std::string& path, const FileIdentity& now,
                 const std::string& kind = std::string(), bool pendingOnly = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        for (Entry& e : entries_) {
            if (e.path == path && ofKind(e, kind) && (!pendingOnly || pending(e))) {
                Entry next = e;
                next.made = now;
                if (!records::append(fd_, records::line('-', e, key_) +
                                              records::line('+', next, key_))) {
                    return false;
                }
                e = next;
                return true;
            }
        }
        return false;
    }

    // When the record was removed (the records folder deleted, the file
    // alone) or moved while this process lives, what it notes goes into a
    // new record, so that a kill from then on still leaves it to a sweep;
    // when none can be made, the log and standard error say once what a
    // kill would leave. Answers whether this process still keeps a record
    // (false: the watch can end).
    bool keep() {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        if (fd_ < 0) {
            watching_ = false;
            return false;
        }
        if (inPlace()) {
            return true;
        }
        const int old = fd_;
        const std::string oldPath = path_;
        const FileIdentity oldSelf = self_;
        const std::string oldKey = key_;
        fd_ = -1;
        if (make() && records::append(fd_, allLines())) {
            ::close(old);  // its lock goes with it
            lost_ = false;
            return true;
        }
        if (fd_ >= 0) {
            drop();
        }
        fd_ = old;
        path_ = oldPath;
        self_ = oldSelf;
        key_ = oldKey;
        if (!lost_) {
            lost_ = true;
            tellLost();
        }
        return true;
    }

    // Forgets path (an entry of kind; with pendingOnly, one noted as about
    // to be made), with below every entry under it too.
    void forget(const std::string& path, bool below = false,
                const std::string& kind = std::string(), bool pendingOnly = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        const std::string prefix = path + "/";
        forgetWhere(
            [&](const Entry& e) {
                return ofKind(e, kind) && (!pendingOnly || pending(e)) &&
                       (e.path == path ||
                        (below && e.path.compare(0, prefix.size(), prefix) == 0));
            },
            !below);
    }

    // Forgets the file given up at `at` and the name it had.
    void forgetGivenUp(const std::string& at) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        const auto givenUp = std::find_if(entries_.begin(), entries_.end(), [&at](const Entry& e) {
            return e.kind == kGivenUpKind && e.path == at;
        });
        if (givenUp == entries_.end()) {
            return;
        }
        const Entry entry = *givenUp;
        entries_.erase(givenUp);
        std::string lines = records::line('-', entry, key_);
        const auto name = std::find_if(entries_.begin(), entries_.end(),
                                       [&entry](const Entry& e) { return namesGivenUp(e, entry); });
        if (name != entries_.end()) {
            lines += records::line('-', *name, key_);
            entries_.erase(name);
        }
        (void)records::append(fd_, lines);
        if (entries_.empty()) {
            drop();
        }
    }

    // Forgets what noteSeries noted of the series series: its parts' entries
    // and the names they take.
    void forgetSeries(const std::string& series) {
        std::lock_guard<std::mutex> lock(mutex_);
        adopt();
        std::vector<Entry> parts;
        for (const Entry& e : entries_) {
            if (e.kind == noted::kSeries && e.path == series) {
                parts.push_back(e);
            }
        }
        forgetWhere(
            [&parts](const Entry& e) {
                return (e.kind == noted::kSeries || e.kind == noted::kSeriesPart) &&
                       std::any_of(parts.begin(), parts.end(), [&e](const Entry& part) {
                           return sameNoted(e.made, part.made);
                       });
            },
            false);
    }

private:
    // Forgets the entries that match (the first alone with onlyFirst), in
    // the record too, which goes once nothing is noted. The lock is held.
    void forgetWhere(const std::function<bool(const Entry&)>& match, bool onlyFirst) {
        std::string lines;
        for (auto e = entries_.begin(); e != entries_.end();) {
            if (!match(*e)) {
                ++e;
                continue;
            }
            lines += records::line('-', *e, key_);
            e = entries_.erase(e);
            if (onlyFirst) {
                break;
            }
        }
        if (!lines.empty()) {
            (void)records::append(fd_, lines);
        }
        if (entries_.empty() && fd_ >= 0) {
            drop();
        }
    }

    // Every entry noted, as lines of the record.
    std::string allLines() const {
        std::string lines;
        for (const Entry& e : entries_) {
            lines += records::line('+', e, key_);
        }
        return lines;
    }

    // Whether the record's path still leads to the file written.
    bool inPlace() const {
        struct stat info {};
        FileIdentity there;
        return ::fstat(fd_, &info) == 0 && info.st_nlink > 0 && identify(path_, &there) &&
               there.same(self_);
    }

    void tellLost() const {
        std::string text = "The record of what this process made, \"" + path_ +
                           "\", was removed and cannot be written again: should the process "
                           "be killed, no sweep removes";
        for (const Entry& e : entries_) {
            text += " \"" + e.path + "\"";
        }
        GetTarvoLogger()->Write(3, "AbandonedEntries", text.c_str(), 0, 0);
        std::fprintf(stderr, "%s\n", text.c_str());
    }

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
        key_.clear();
        entries_.clear();
        watching_ = false;
        lost_ = false;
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
        const std::string key = records::newKey();
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0 || !identify(fd, &self.made) ||
            !records::append(fd, records::line('*', self, key))) {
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
        key_ = key;
        if (!watching_) {
            watching_ = true;
            std::thread(watchRecord).detach();
        }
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
    std::string key_;  // the lines are sealed with it
    std::vector<Entry> entries_;
    bool watching_ = false;  // watchRecord runs for this process
    bool lost_ = false;      // told that the record cannot be written again
};

OwnRecord& ownRecord() {
    // Never destroyed: a thread may still note or forget while the process
    // ends.
    static OwnRecord* record = [] {
        auto* made = new OwnRecord;
        // A fork while another thread (the record's watch) holds the lock
        // would leave the child's copy of it locked for ever: the lock is
        // taken across every fork.
        ::pthread_atfork([] { ownRecord().lockForFork(); }, [] { ownRecord().unlockAfterFork(); },
                         [] { ownRecord().unlockAfterFork(); });
        return made;
    }();
    return *record;
}

// Keeps this process's record while it has one: woken when the record file
// loses its name (inotify; the records folder deleted), and every few
// seconds where the file system tells no such thing (a network share).
void watchRecord() {
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    do {
        const std::string path = ownRecord().path();
        const int watch = events >= 0 && !path.empty()
                              ? ::inotify_add_watch(events, path.c_str(),
                                                    IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF)
                              : -1;
        pollfd wake{events, POLLIN, 0};
        (void)::poll(&wake, events >= 0 ? 1 : 0, kRecordLookMs);
        char drained[4096];
        while (events >= 0 && ::read(events, drained, sizeof drained) > 0) {
        }
        if (watch >= 0) {
            (void)::inotify_rm_watch(events, watch);
        }
    } while (ownRecord().keep());
    if (events >= 0) {
        ::close(events);
    }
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

// Who is told of every path a sweep leaves for good (tellLeftTo); never
// destroyed, as the record.
std::mutex& leftMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
LeftTold& leftListener() {
    static LeftTold* listener = new LeftTold;
    return *listener;
}

// Tells left to whom a sweep tells it: its own caller, and the listener.
void tellLeft(const LeftWork& left, const LeftTold& told) {
    if (told) {
        told(left);
    }
    std::lock_guard<std::mutex> lock(leftMutex());
    if (leftListener()) {
        leftListener()(left);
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
    // told gathers every path told as left.
    Settling(records::EndedRecord& record, const PathTold& before, const LeftTold& left,
             const GivenUpTold& givenUp, std::vector<std::string>& told)
        : record_(record), before_(before), left_(left), givenUp_(givenUp), told_(told) {}

    // What becomes of a placeholder a commit noted: removed while its name
    // still leads to it and it is empty; left (told) where that cannot be
    // shown, or when it was noted only as about to be made and something is
    // at its name. One whose record does not note, beside it, the source the
    // commit gave its name (NotedKinds.h) is no commit's: forgotten.
    Outcome settlePlaceholder(const Entry& entry) {
        const auto& entries = record_.entries();
        const auto placeholderFor =
            std::find_if(entries.begin(), entries.end(), [&entry](const Entry& e) {
                return e.kind == kPlaceholderForKind && e.path == entry.path;
            });
        const bool sourced =
            placeholderFor != entries.end() &&
            std::any_of(entries.begin(), entries.end(),
                        [&placeholderFor](const Entry& e) { return sourceOf(e, *placeholderFor); });
        if (!sourced) {
            return forget(entry, Outcome::Forget);
        }
        FileIdentity there;
        if (!identify(entry.path, &there)) {
            const int error = errno;
            if (pending(entry)) {
                return error == ENOENT || error == ENOTDIR ? forget(entry, Outcome::Forget)
                                                           : Outcome::Keep;
            }
            return (error == ENOENT || error == ENOTDIR) && goneFrom(entry.path, entry.made)
                       ? forget(entry, Outcome::Forget)
                       : Outcome::Keep;
        }
        if (pending(entry)) {
            return leave(entry);
        }
        if (!entry.made.same(there)) {
            return forget(entry, Outcome::Forget);
        }
        // Written into since (another program saving under the name in
        // place): no longer the empty file made.
        struct stat info {};
        if (S_ISREG(there.type) && (::lstat(entry.path.c_str(), &info) != 0 || info.st_size != 0)) {
            return leave(entry);
        }
        return settle(entry);
    }

    // What becomes of a file given up in a commit that did not end: back at
    // its name while nothing is there, else left where it is (told).
    Outcome settleGivenUp(const Entry& entry) {
        if (!noted::hasForm(entry.kind, entry.path)) {
            return forget(entry, Outcome::Forget);
        }
        const Entry* name = nullptr;
        for (const Entry& e : record_.entries()) {
            if (namesGivenUp(e, entry)) {
                name = &e;
                break;
            }
        }
        const Entry named = name != nullptr ? *name : Entry();
        FileIdentity there;
        if (!identify(entry.path, &there)) {
            const bool gone =
                (errno == ENOENT || errno == ENOTDIR) && goneFrom(entry.path, entry.made);
            return gone ? forgetGivenUp(entry, named, Outcome::Forget) : Outcome::Keep;
        }
        if (!entry.made.same(there)) {
            return forgetGivenUp(entry, named, Outcome::Forget);
        }
        if (named.path.empty()) {
            return leave(entry);
        }
        const StillOutcome back = renameIfStill(entry.path, entry.made, named.path);
        switch (back.what) {
            case Still::Done:
            case Still::Taken:
                if (givenUp_) {
                    givenUp_(entry.path, named.path, back.done());
                }
                return forgetGivenUp(entry, named, Outcome::Forget);
            case Still::Failed:
                return Outcome::Keep;
            default:
                return forgetGivenUp(entry, named, Outcome::Forget);
        }
    }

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
        if (pending(entry)) {
            return settlePending(entry);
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
        LeftWork part;
        if (entry.kind == noted::kOutput && finishedPart(entry, &part)) {
            return leave(part, entry);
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

    // What becomes of an entry of a record written before lines were
    // sealed: nothing shows it is the program's, so it is never taken; what
    // is still at its path as noted is told as left.
    Outcome settleUnsealed(const Entry& entry) {
        FileIdentity there;
        if (!identify(entry.path, &there)) {
            const bool gone = (errno == ENOENT || errno == ENOTDIR) &&
                              (pending(entry) || goneFrom(entry.path, entry.made));
            return gone ? forget(entry, Outcome::Forget) : Outcome::Keep;
        }
        return pending(entry) || entry.made.same(there) ? leave(entry)
                                                        : forget(entry, Outcome::Forget);
    }

private:
    // Whether entry (an unfinished output still as made) is a finished part
    // of a series its record notes (noteSeries) that is not at its name (one
    // that is, linked there, loses only its unfinished name); *left then
    // tells it, with the names of the parts of its series not at them.
    bool finishedPart(const Entry& entry, LeftWork* left) const {
        const auto& entries = record_.entries();
        const auto ofThisFile = [&entries, &entry](const char* kind) {
            return std::find_if(entries.begin(), entries.end(), [&entry, kind](const Entry& e) {
                return e.kind == kind && sameNoted(e.made, entry.made);
            });
        };
        const auto name = ofThisFile(noted::kSeriesPart);
        const auto series = ofThisFile(noted::kSeries);
        FileIdentity named;
        if (name == entries.end() || series == entries.end() ||
            records::parentOf(name->path) != records::parentOf(entry.path) ||
            (identify(name->path, &named) && named.same(entry.made))) {
            return false;
        }
        left->path = entry.path;
        left->why = LeftWork::Why::FinishedPart;
        left->partName = name->path;
        for (const Entry& member : entries) {
            if (member.kind != noted::kSeries || member.path != series->path) {
                continue;
            }
            for (const Entry& part : entries) {
                FileIdentity there;
                if (part.kind == noted::kSeriesPart && sameNoted(part.made, member.made) &&
                    !(identify(part.path, &there) && there.same(part.made))) {
                    left->missing.push_back(part.path);
                }
            }
        }
        return true;
    }

    // What becomes of an entry noted before its file or folder was made
    // whose making its process never noted done (killed in between):
    // nothing at its name on its folder's file system, forgotten; something
    // there is left and told, since nothing shows it is the one made (it
    // may be what another program made under the name). One noted with no
    // file system (a commit's placeholder) is forgotten when nothing is
    // there.
    Outcome settlePending(const Entry& entry) {
        FileIdentity there;
        if (identify(entry.path, &there)) {
            return leave(entry);
        }
        const bool unknown = entry.made.device == 0 && entry.made.fileSystem.empty();
        const bool gone =
            (errno == ENOENT || errno == ENOTDIR) && (unknown || goneFrom(entry.path, entry.made));
        return gone ? forget(entry, Outcome::Forget) : Outcome::Keep;
    }

    Outcome forget(const Entry& entry, Outcome outcome) {
        record_.forget(entry);
        return outcome;
    }
    Outcome forgetGivenUp(const Entry& entry, const Entry& name, Outcome outcome) {
        if (!name.path.empty()) {
            record_.forget(name);
        }
        return forget(entry, outcome);
    }
    Outcome leave(const Entry& entry) {
        LeftWork left;
        left.path = entry.path;
        return leave(left, entry);
    }
    Outcome leave(const LeftWork& left, const Entry& entry) {
        tellLeft(left, left_);
        told_.push_back(left.path);
        return forget(entry, Outcome::Left);
    }

    records::EndedRecord& record_;
    const PathTold& before_;
    const LeftTold& left_;
    const GivenUpTold& givenUp_;
    std::vector<std::string>& told_;
};

// The order entries of one folder are settled in: a commit's placeholders
// first, then the files it gave up (back at the names the placeholders
// held), then the rest.
int settlingOrder(const Entry& entry) {
    return entry.kind == kPlaceholderKind ? 0 : entry.kind == kGivenUpKind ? 1 : 2;
}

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

bool notePlaceholder(const std::string& path, const FileIdentity& source) {
    Entry entry;
    entry.path = records::fullPath(path);
    entry.kind = kPlaceholderKind;
    Entry of = entry;
    of.kind = kPlaceholderForKind;
    of.made = source;
    return ownRecord().noteAll({entry, of});
}

bool notePlaceholderMade(const std::string& path, int fd) {
    FileIdentity made;
    return identify(fd, &made) &&
           ownRecord().replace(records::fullPath(path), made, kPlaceholderKind, true);
}

bool notePending(const std::string& path, const std::string& kind) {
    Entry entry;
    entry.path = records::fullPath(path);
    entry.kind = kind;
    // Only the file system it goes on: a sweep keeps the entry while that
    // is not mounted.
    FileIdentity folder;
    if (identify(records::parentOf(entry.path), &folder)) {
        entry.made.device = folder.device;
        entry.made.fileSystem = folder.fileSystem;
    }
    return ownRecord().note(entry);
}

bool notePendingMade(const std::string& path, int fd) {
    FileIdentity made;
    return identify(fd, &made) &&
           ownRecord().replace(records::fullPath(path), made, std::string(), true);
}

void forgetPending(const std::string& path) {
    ownRecord().forget(records::fullPath(path), false, std::string(), true);
}

void forgetPlaceholder(const std::string& path) {
    ownRecord().forget(records::fullPath(path), false, kPlaceholderKind);
    ownRecord().forget(records::fullPath(path), false, kPlaceholderForKind);
}

bool noteGivenUp(const std::string& at, const std::string& name, const FileIdentity& file) {
    Entry givenUp;
    givenUp.path = records::fullPath(at);
    givenUp.kind = kGivenUpKind;
    givenUp.made = file;
    Entry named = givenUp;
    named.path = records::fullPath(name);
    named.kind = kGivenUpNameKind;
    return ownRecord().noteAll({givenUp, named});
}

void forgetGivenUp(const std::string& at) {
    ownRecord().forgetGivenUp(records::fullPath(at));
}

bool noteSeries(const std::string& series, const std::vector<SeriesPart>& parts) {
    std::vector<Entry> entries;
    for (const SeriesPart& part : parts) {
        Entry member;
        if (!identify(part.fd, &member.made)) {
            return false;
        }
        member.path = records::fullPath(series);
        member.kind = noted::kSeries;
        Entry name = member;
        name.path = records::fullPath(part.name);
        name.kind = noted::kSeriesPart;
        entries.push_back(member);
        entries.push_back(name);
    }
    return ownRecord().noteAll(entries);
}

void forgetSeries(const std::string& series) {
    ownRecord().forgetSeries(records::fullPath(series));
}

std::string whyLeft(const LeftWork& left) {
    const auto quoted = [](const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths) {
            text += (text.empty() ? "\"" : ", \"") + path + "\"";
        }
        return text;
    };
    switch (left.why) {
        case LeftWork::Why::FinishedPart:
            return "the finished part \"" + left.partName +
                   "\" of a series whose parts were taking their names when its run ended; "
                   "not at their names: " +
                   quoted(left.missing) + ". It is kept, not removed";
        case LeftWork::Why::Unrecorded:
            return "named as the program names its unfinished work, and no record notes it, "
                   "while what runs made is not known from " +
                   quoted(left.unreadable) + " (it cannot be read as a record): it is not removed";
        case LeftWork::Why::Unproven:
            break;
    }
    return "unfinished work of a run that ended without cleaning up: nothing shows it is still "
           "that run's alone (its file system keeps no mark, it holds what the run did not "
           "make, or the run was killed as it made it), so it is not removed";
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
                    const PathTold& beforeRemoving, const LeftTold& left,
                    const GivenUpTold& givenUp) {
    const std::string target = records::fullPath(folder);
    int count = 0;
    std::vector<std::string> told;
    for (const std::string& path : records::listed()) {
        records::EndedRecord record;
        if (!record.open(path)) {
            continue;
        }
        std::vector<Entry> here;
        for (const Entry& entry : record.entries()) {
            // What speaks of another entry is settled with that entry.
            if (records::parentOf(entry.path) == target && !speaksOfAnother(entry.kind) &&
                (kind.empty() || entry.kind == kind || isCommitKind(entry.kind))) {
                here.push_back(entry);
            }
        }
        std::stable_sort(here.begin(), here.end(), [](const Entry& a, const Entry& b) {
            return settlingOrder(a) < settlingOrder(b);
        });
        Settling settling(record, beforeRemoving, left, givenUp, told);
        for (const Entry& entry : here) {
            const Outcome outcome = !record.sealed()            ? settling.settleUnsealed(entry)
                                    : entry.kind == kPlaceholderKind ? settling.settlePlaceholder(entry)
                                    : entry.kind == kGivenUpKind ? settling.settleGivenUp(entry)
                                                                 : settling.settle(entry);
            if (outcome == Outcome::Removed) {
                ++count;
                if (removed) {
                    removed(entry.path);
                }
            }
        }
        // What speaks of an entry no longer noted goes too: the name of a
        // file given up, the source of a placeholder, a part's series.
        std::vector<Entry> names;
        for (const Entry& entry : record.entries()) {
            const bool alone = std::none_of(
                record.entries().begin(), record.entries().end(), [&entry](const Entry& e) {
                    if (entry.kind == kGivenUpNameKind) {
                        return e.kind == kGivenUpKind && namesGivenUp(entry, e);
                    }
                    if (entry.kind == kPlaceholderForKind) {
                        return e.kind == kPlaceholderKind && e.path == entry.path;
                    }
                    return e.kind == noted::kOutput && sameNoted(e.made, entry.made);
                });
            if (speaksOfAnother(entry.kind) && records::parentOf(entry.path) == target && alone) {
                names.push_back(entry);
            }
        }
        for (const Entry& name : names) {
            record.forget(name);
        }
        record.removeIfEmpty();
    }
    if (kind.empty() || kind == noted::kOutput || kind == noted::kDiscCopy) {
        for (const LeftWork& unrecorded : unrecordedWork(target)) {
            if (std::find(told.begin(), told.end(), unrecorded.path) == told.end()) {
                tellLeft(unrecorded, left);
            }
        }
    }
    return count;
}

void tellLeftTo(const LeftTold& listener) {
    std::lock_guard<std::mutex> lock(leftMutex());
    leftListener() = listener;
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
