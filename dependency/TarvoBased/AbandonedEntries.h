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
// The finished parts of a series (a split by size) are noted as such, each
// with the name it takes, before the first of them takes its name
// (noteSeries): should the process end before every part has its name, a
// sweep leaves each part still under its unfinished name (it is finished:
// never removed as unfinished) and tells, with it, which parts of which
// series are not at their names.
//
// Every line of a record is sealed (RunRecords.h): a line added to a record
// by hand, or changed, takes nothing, whatever it names. A record written
// before lines were sealed is read, but what it notes is only told as left,
// never taken. A file among the records that cannot be read as one (cut
// short inside a line, replaced by anything else, a folder, a pipe,
// unreadable) may have noted what its run left: while one is there, each
// sweep of a folder for unfinished outputs and copies also looks through
// that folder's names, and tells as left, never removing it, each unfinished
// output, partial copy or file given up (named as the program names them)
// that no record notes, once in each process.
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

// The finished files of a series of parts that are about to take their
// names: each part's file (fd open on it) and the name it takes.
struct SeriesPart {
    int fd = -1;
    std::string name;
};
// Notes parts as the finished parts of the series series (the name the
// series is given: the output's), in one write, before the first takes its
// name; false when they could not be noted. forgetSeries once every part
// has its name or is the user's.
bool noteSeries(const std::string& series, const std::vector<SeriesPart>& parts);
void forgetSeries(const std::string& series);

// What a sweep leaves for good, and why.
struct LeftWork {
    enum class Why {
        // Nothing shows it is still the one made (its file system keeps no
        // mark, the run was killed as it made it, a record written before
        // lines were sealed notes it), or a folder holds what was not noted.
        Unproven,
        // A finished part of a series whose parts were taking their names
        // when its run ended.
        FinishedPart,
        // Named as the program names its work, and no record notes it, while
        // a file among the records cannot be read.
        Unrecorded,
    };
    std::string path;
    Why why = Why::Unproven;
    // FinishedPart: the name the part was to take, and the names of the
    // parts of its series that are not at their names (its own among them).
    std::string partName;
    std::vector<std::string> missing;
    // Unrecorded: the files among the records that cannot be read.
    std::vector<std::string> unreadable;
};
using LeftTold = std::function<void(const LeftWork& left)>;
// What left says in a sentence, after its path: "left <path>, " + this.
std::string whyLeft(const LeftWork& left);

using PathTold = std::function<void(const std::string& path)>;
// A file given up in a commit that a run did not finish: put back at name
// (back), or left at `at` because something is at name.
using GivenUpTold = std::function<void(const std::string& at, const std::string& name, bool back)>;

// Removes from folder the entries of kind (every kind when kind is empty)
// that processes which have ended noted there and never forgot, each only
// while its path leads to the very file or folder noted; beforeRemoving is
// told each path about to be taken, removed each path taken, left each
// path that stays for good (nothing proves it is the one made, a folder
// holds what was not noted, a finished part of a series) and is forgotten.
// Entries of folder whose file or folder is gone (its file system still
// there), and entries of no kind or name form of the program's, are
// forgotten on the way, and a record left with nothing is removed. What
// those processes noted of a commit in folder (placeholders, files given
// up: above) is settled first, whatever kind is asked; givenUp is told of
// each file given up. A sweep of every kind, or of unfinished outputs or
// copies, also tells as left what is unrecorded there (above). Answers how
// many were removed.
int removeAbandoned(const std::string& folder, const std::string& kind,
                    const PathTold& removed = nullptr, const PathTold& beforeRemoving = nullptr,
                    const LeftTold& left = nullptr, const GivenUpTold& givenUp = nullptr);

// From now on listener is told, besides a sweep's own left, every path any
// sweep of this process leaves for good (once each: it is forgotten then,
// or, unrecorded, not told again by this process), so that a program can
// show its user what stays. Any thread may call it; listener runs on the
// sweep's thread.
void tellLeftTo(const LeftTold& listener);

// The folders in which processes that have ended left entries, each once;
// read from the records alone (nothing in those folders is looked up).
std::vector<std::string> abandonedFolders();

}  // namespace TarvoBased
