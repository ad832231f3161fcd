// The hidden work files and folders a process makes (an unfinished output,
// a partial copy folder, a benchmark's work folder) and leaves behind when
// it is killed: each is noted, by its path and its identity (device, inode,
// type, birth time and generation number: FileIdentity.h), in a record of the process's own
// ("<tmp>/kovrane-run-XXXXXX/made", <tmp> the temporary folder), which the process holds locked
// (flock) while it has something noted there. A sweep removes only entries that a process which has
// ended noted and never forgot, and only while the path still leads to the very file or folder it
// made: a name that merely looks like ours is never taken, nor what a user put in an entry's place.
//
// A process forgets an entry once it is no longer its own to remove: it took
// its final name, was removed, or is left to the user. A record with nothing
// noted is removed at once, so a process that ends in any way with nothing
// outstanding leaves no record behind.
//
// Free functions; any thread. A child forked from a process starts a record
// of its own.
#pragma once

#include <functional>
#include <string>

namespace TarvoBased {

// Notes path, a file or folder this process has just made, as its own work
// of kind (a word without blanks, told to removeAbandoned); fd is open on it
// (-1: path is looked up). False when it could not be noted (no temporary
// folder to write in): no sweep will then take it.
bool noteMade(const std::string& path, const std::string& kind, int fd = -1);

// path is no longer this process's to remove.
void forgetMade(const std::string& path);

// Removes path (a folder with everything in it) when this process noted it
// and it is still that file or folder, and forgets it. False when nothing
// was removed.
bool removeMade(const std::string& path);

// Removes from folder the entries of kind that processes which have ended
// noted there and never forgot, each only while its path leads to the very
// file or folder noted; beforeRemoving is told each path about to be taken
// (the folder can still be read then), removed each path taken, left each
// path not taken because nothing proves it is still the file noted (a file
// system without birth times or generation numbers: FAT, most FUSE mounts;
// forgotten then, it is the user's). Entries elsewhere
// whose file or folder is gone (its file system still there) are forgotten
// on the way, and a record left with nothing is removed. Answers how many
// were removed.
int removeAbandoned(const std::string& folder, const std::string& kind,
                    const std::function<void(const std::string& path)>& removed = nullptr,
                    const std::function<void(const std::string& path)>& beforeRemoving = nullptr,
                    const std::function<void(const std::string& path)>& left = nullptr);

}  // namespace TarvoBased
