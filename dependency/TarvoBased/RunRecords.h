// The files in which processes note what they made (AbandonedEntries.h).
//
// Each process that notes something keeps one record, a file of its own in
// the records folder, "<program state folder>/run-records" (a folder only
// this user may enter; program_state_folder, sysutils_path.h), so that a
// record outlasts a reboot and whatever empties the temporary folder. The
// process holds its record locked (flock, exclusive) while it lives; a
// sweep takes a record's lock shared, so that a live process's record is
// never read as ended and sweeps of different folders go on side by side.
//
// A record is a run of lines, each ended by a zero byte (a path holds any
// byte but zero):
// "<sign><kind>\t<device>\t<inode>\t<type>\t<birth>\t<generation>\t<seal>\t<path>"
// (FileIdentity's fields; the generation "-" when not known), the device
// followed by ":<file system name>" where the file system has one.
// The first line, sign '*', names the record file itself by its path and
// identity: a file is taken for a record only where that line names the
// very file it stands in, so a file merely put in the folder (whatever its
// name), or a copy of a record, is neither read nor removed. Its <seal>
// field holds the record's key, random and new for each record; every other
// line's is the line's seal: the SipHash of the line without that field,
// under that key (SipHash.h). A line whose seal is not the one its text has
// is no line: a line added to a record, or changed, by hand takes nothing.
// Sign '+' notes an entry, '-' forgets one; a line the writer did not end is
// no line either.
//
// Records written before lines were sealed hold no <seal> field (nor the
// file system's name, before that was noted) and are read as they are, but
// nothing shows their lines are the program's: a sweep takes none of what
// they note (AbandonedEntries.h tells it as left).
//
// Free functions and a class for one thread; any thread.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "FileIdentity.h"

namespace TarvoBased {
namespace records {

// One noted file or folder.
struct Entry {
    std::string path;  // absolute, "." and ".." folded
    std::string kind;
    FileIdentity made;

    bool sameAs(const Entry& other) const {
        return path == other.path && kind == other.kind && made.same(other.made);
    }
};

// The records folder; "" when there is no user data folder. With make, the
// folder (and those above it) is made when missing, and "" answered unless
// it is a folder of this user's own that only this user may enter.
std::string folder(bool make);

// A new key for a record: 32 hex digits, random.
std::string newKey();

// The line of entry with sign ('*': the record naming itself, holding key;
// '+' or '-': sealed with key). An empty key makes a line as records
// written before lines were sealed hold them.
std::string line(char sign, const Entry& entry, const std::string& key = std::string());

// Writes text whole at the end of the file fd is open on (O_APPEND) and
// onto the disk: a note must outlast the machine going down as the work it
// notes does.
bool append(int fd, const std::string& text);

// "<folder>/<parent>/<name>" as a full path, "." and ".." folded, no final
// slash; nothing is looked up.
std::string fullPath(const std::string& path);
// The folder path lies in (path full).
std::string parentOf(const std::string& path);

// A record of a process that has ended, opened for a sweep: its lock taken
// shared for the object's life.
class EndedRecord {
public:
    EndedRecord() = default;
    ~EndedRecord();
    EndedRecord(const EndedRecord&) = delete;
    EndedRecord& operator=(const EndedRecord&) = delete;

    // Opens the file at path when it is a record of this user's whose
    // process has ended and that no sweep has removed; false otherwise
    // (nothing is held then).
    bool open(const std::string& path);
    // The entries noted and not forgotten, as read by open.
    const std::vector<Entry>& entries() const { return entries_; }
    // Whether its lines are sealed: false for a record written before they
    // were, whose entries nothing shows to be the program's.
    bool sealed() const { return !key_.empty(); }
    // Forgets entry (one of entries()), in the file too but for a record
    // cut short, which is left as it is.
    void forget(const Entry& entry);
    // Removes the record when nothing is left noted in it, it is still the
    // file opened and none of it was cut short (a line not ended: what it
    // noted is not known, and the record stays to say so).
    void removeIfEmpty();

private:
    void close();

    std::string path_;
    int fd_ = -1;
    FileIdentity self_;
    std::string key_;
    bool cut_ = false;
    std::vector<Entry> entries_;
};

// What the records folder holds now, read without waiting for any lock:
// the paths the records note (of running and of ended processes alike), and
// the files in it that cannot be read as a record (not a record, not a file,
// unreadable, or cut short inside a line): what those noted is not known.
struct Census {
    std::set<std::string> noted;
    std::vector<std::string> unreadable;
};
Census census();

// The paths of the files in the records folder (records or not).
std::vector<std::string> listed();

}  // namespace records
}  // namespace TarvoBased
