// The hidden work files and folders a process makes (an unfinished output,
// a partial copy folder, a profile being saved, a benchmark's work folder)
// and leaves behind when it is killed: each is noted, by its path and its
// identity (file system, inode, type and marks: FileIdentity.h), in a
// record of the process's own in the program's per-user state folder
// (RunRecords.h), which outlasts a reboot and a cleaned temporary folder.
// A sweep removes only entries that a process which has ended noted and
// never forgot, of a kind the program writes and named as it names that
// kind (NotedKinds.h), and only while the path still leads to the very
// file or folder it made: a name that merely looks like ours is never
// taken, nor what a user put in an entry's place, nor what a line added to
// a record by hand names. An entry whose file system is not mounted now is
// kept, and taken once it is mounted again, on whatever device.
//
// What a process makes new is noted before it is made, and its entry
// completed with its identity once it is (NotedMaking.h). An entry its
// process never completed (killed in between) is forgotten while nothing is
// at its path; what is there is left, and told as left: nothing shows it is
// the one made.
//
// A sweep of a folder looks at the entries noted in that folder and at
// nothing else: a folder that cannot be reached (a network share that no
// longer answers) holds up only the sweeps of that folder.
//
// Removals go through removeIfStill (OwnedPath.h): where the file system
// keeps no mark that tells a file from a later one that took its inode
// (FAT, exFAT, ext2 with small inodes), an entry of a run that has ended is
// left, and the sweep says so. A folder noted goes with the entries noted
// inside it (each by its own identity) and only once it is empty: a folder
// that holds anything not noted stays, said the same way.
//
// A process forgets an entry once it is no longer its own to remove: it took
// its final name, was removed, or is left to the user. A record with nothing
// noted is removed at once, so a process that ends in any way with nothing
// outstanding leaves no record behind. A record removed while its process
// lives (the per-user state folder cleared) is written again at once, with
// all it notes (a thread of the process watches it); where it cannot be,
// the log and standard error say what a kill would leave.
//
// Free functions; any thread. A child forked from a process starts a record
// of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileIdentity.h"

namespace TarvoBased {

// Notes path, a file or folder this process made, as its own work of kind
// (one of NotedKinds.h, named in its form); fd is open on it (-1: path is
// looked up). False when it could not be noted (no per-user state folder to
// write in): no sweep will then take it. What is made new is noted before
// it is made (notePending, below); this is for a name noted before a
// rename gives it to what was made.
bool noteMade(const std::string& path, const std::string& kind, int fd = -1);

// Notes path, which this process is about to make (where nothing is yet), as
// its own work of kind, before it is made: the entry holds only the file
// system of the folder it goes in. notePendingMade completes it with the
// identity of what was made, forgetPending forgets it when nothing was made
// (the name was taken). Should the process end in between, a sweep forgets
// the entry while nothing is at path, and leaves, and tells as left, what
// is there: nothing shows it is the one made. A maker goes through
// makeNoted (NotedMaking.h). False when it could not be noted.
bool notePending(const std::string& path, const std::string& kind);
bool notePendingMade(const std::string& path, int fd);
void forgetPending(const std::string& path);

// path is no longer this process's to remove.
void forgetMade(const std::string& path);

// folder and everything noted below it are no longer this process's to
// remove (a folder that took its final name with all it holds).
void forgetMadeBelow(const std::string& folder);

// path, which this process noted, now leads to the file fd is open on,
// made by this process in place of the one noted (a file saved whole over
// it): that file is noted in its place. False when path was not noted.
bool noteReplaced(const std::string& path, int fd);

// Removes path (a folder with the entries this process noted inside it)
// when this process noted it and it is still that file or folder, and
// forgets it. False when nothing was removed (it is forgotten all the same
// unless the system refused the removal).
bool removeMade(const std::string& path);

// What renameIfStill (OwnedPath.h) notes while it gives a file or folder its
// name, so that a sweep after a run killed in between undoes what it began:
// - a placeholder, the empty file or folder a commit first takes a name with
//   where the system can neither rename without replacing nor link (and the
//   hidden name a file given up is moved to there): noted before it is made
//   with the source the commit gives that name (notePlaceholder: nothing is
//   known of the placeholder yet) and again once made, with its identity
//   (notePlaceholderMade). A sweep removes it while its name still leads to
//   it, it is still empty (a 0-byte file, an empty folder) and its source is
//   noted in the same record; one noted only as about to be made, or not
//   proven the one made, is left, and told as left;
// - a file given up under the user's Overwrite rule, noted with the name it
//   had and the name it is moved to, before it is moved (noteGivenUp). A
//   sweep never removes it: it goes back to its name while nothing is there
//   (after the placeholders noted there are settled), and is left where it
//   is, and told, while the name is taken.
// False when it could not be noted (no per-user state folder to note in).
bool notePlaceholder(const std::string& path, const FileIdentity& source);
bool notePlaceholderMade(const std::string& path, int fd);
void forgetPlaceholder(const std::string& path);
bool noteGivenUp(const std::string& at, const std::string& name, const FileIdentity& file);
// The file given up at `at` is no longer this process's to put back:
// removed as the rule asks, or back at its name.
void forgetGivenUp(const std::string& at);

using PathTold = std::function<void(const std::string& path)>;
// A file given up in a commit that a run did not finish: put back at name
// (back), or left at `at` because something is at name.
using GivenUpTold = std::function<void(const std::string& at, const std::string& name, bool back)>;

// Removes from folder the entries of kind (every kind when kind is empty)
// that processes which have ended noted there and never forgot, each only
// while its path leads to the very file or folder noted; beforeRemoving is
// told each path about to be taken, removed each path taken, left each
// path that stays for good (nothing proves it is the one made, or a folder
// holds what was not noted) and is forgotten. Entries of folder whose file
// or folder is gone (its file system still there), and entries of no kind
// or name form of the program's, are forgotten on the way, and a record
// left with nothing is removed. What those processes noted of a commit in
// folder (placeholders, files given up: above) is settled first, whatever
// kind is asked; givenUp is told of each file given up. Answers how many
// were removed.
int removeAbandoned(const std::string& folder, const std::string& kind,
                    const PathTold& removed = nullptr, const PathTold& beforeRemoving = nullptr,
                    const PathTold& left = nullptr, const GivenUpTold& givenUp = nullptr);

// From now on listener is told, besides a sweep's own left, every path any
// sweep of this process leaves for good (once each: it is forgotten then),
// so that a program can show its user what stays where no mark exists. Any
// thread may call it; listener runs on the sweep's thread.
void tellLeftTo(const PathTold& listener);

// The folders in which processes that have ended left entries, each once;
// read from the records alone (nothing in those folders is looked up).
std::vector<std::string> abandonedFolders();

}  // namespace TarvoBased
