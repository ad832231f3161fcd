// Acting on a name only while it still leads to what the program made there.
//
// Every removal and every rename of a file or folder the program made goes
// through these two helpers, given the identity taken when it was made
// (FileIdentity.h; the identity of a descriptor open on it from the start,
// best). A name that looks like ours proves nothing: what the name leads to
// now is looked up (a link is never followed) and compared with that
// identity just before the call that acts on it.
//
// removeIfStill removes only what is proven to be the file made: a mark
// known on both sides (birth time, generation number) matches, or the
// caller still holds a descriptor open on the file made (`held`: while it
// is open its inode cannot go to another file, also where inode numbers
// are not stable, as on FAT), or on the folder it made the file in
// (removeIfStillIn). Where none proves it (a killed run's file
// on FAT, exFAT, ext2 with small inodes, most FUSE mounts), nothing is
// removed: the answer is Unproven, and the caller says in the log what was
// left.
//
// renameIfStill gives a name to what it moves only while the source still
// leads to the file made (a rename loses nothing, so a match of device,
// inode and type is enough there), and it never replaces anything at the
// destination, on every file system where a plain rename works:
// - where the system renames without replacing (renameat2's
//   RENAME_NOREPLACE: ext4, XFS, btrfs, tmpfs, ...), that rename;
// - where it refuses that flag but makes hard links (NFS), a file is linked
//   to its new name, which fails when anything is there, and then loses its
//   old name;
// - where it makes no links either (FUSE mounts such as sshfs, FAT through
//   FUSE), and for a folder (folders take no links), the destination is
//   first made as a new, empty file (or folder) of our own, which fails when
//   anything is there, and the rename goes onto it only while the name
//   still leads to it. That placeholder is noted in the process's record
//   before it is made (AbandonedEntries.h): should the process be killed
//   before the rename, a sweep removes it while it is still the empty file
//   or folder made. Where the system refuses to rename a folder onto a
//   folder (FAT through FUSE), the placeholder folder is removed, while it
//   is still ours, and the folder renamed to the free name (such a system
//   refuses that rename onto a folder made there meanwhile too);
//   renameFolderIfStill lets the caller check that file system first.
// Only a file the caller names as given up (the user's Overwrite rule) is
// replaced, and only while the destination is proven to be that very file;
// it is then not removed but moved out of the way (exchanged with the
// source, or moved to a new hidden name ".given-up-XXXXXX" of the folder
// where names cannot be exchanged), noted, with the name it had, before it
// is moved: the caller removes it with removeGivenUp once all it commits
// has its names, or puts it back; a sweep after the process was killed
// puts it back at its name while nothing is there.
//
// A narrow window remains between the look and the call that acts on the
// name (one system call; the system offers no removal or rename by
// identity). Free functions; any thread; nothing is logged here.
#pragma once

#include <functional>
#include <string>

#include "FileIdentity.h"

namespace TarvoBased {

enum class Still {
    Done,      // removed, or renamed
    Gone,      // nothing at the name acted on: nothing done
    Other,     // the name leads to another file or folder now: left alone
    Unproven,  // no mark and no descriptor proves it is the one made: left alone
    Taken,     // renameIfStill: something is at the destination that it may
               // not replace: nothing done
    Failed,    // the system refused; error holds its errno
};

struct StillOutcome {
    Still what = Still::Failed;
    int error = 0;  // the errno, for Failed
    bool done() const { return what == Still::Done; }
};

// Removes path while it still leads to made, proven (see above); held: a
// descriptor the caller holds open on the file made, or -1. A folder is
// removed only when empty: what it holds is the caller's to remove, each
// entry by its own identity.
StillOutcome removeIfStill(const std::string& path, const FileIdentity& made, int held = -1);
// A descriptor open on the regular file at path while it is still the one
// identity names (never through a link; a fifo does not wait), for the
// caller to hold so that its inode cannot go to another file meanwhile
// (the held of removeIfStill); -1 when it is not that file or cannot be
// opened.
int holdIfStill(const std::string& path, const FileIdentity& identity);

// Removes name (no slash) from the folder folder is open on, while name
// still leads there to made (a link is never followed), as removeIfStill
// does. The caller holds folder open since it made that folder and made the
// file in it: that is its proof where made has no mark, as a descriptor on
// the file itself is for removeIfStill (a file put in its place would have
// had to take its inode number inside a folder held open all along), so
// that a folder of many files needs one descriptor, not one a file.
StillOutcome removeIfStillIn(int folder, const std::string& name, const FileIdentity& made);

// Renames from to to while from still leads to made (Gone, Other when it
// does not), never replacing anything at to (Taken), with one exception:
// replace, when given, is a file at to that may be given up; while to is
// proven to lead to it (Unproven when no mark can show that: nothing is
// done), the two swap places and *givenUpAt (required with replace) tells
// where the file given up is now: from itself, or a new hidden name in to's
// folder where the file system cannot exchange two names. When to holds no
// file at all the move is an ordinary one and *givenUpAt is "". The file
// given up is the caller's: remove it with removeGivenUp once everything
// it commits has its names, or put it back (swapBack where it is at from,
// else putBackGivenUp after taking its own file back). A folder is moved
// like a file (a folder at to is never replaced, even an empty one).
StillOutcome renameIfStill(const std::string& from, const FileIdentity& made,
                           const std::string& to, const FileIdentity* replace = nullptr,
                           std::string* givenUpAt = nullptr);

// Asked by renameFolderIfStill before a folder takes a free name.
using FreeNameCheck = std::function<bool()>;

// Renames the folder from to to as renameIfStill does, but where the
// system refuses to rename it onto the placeholder folder and it would take
// the free name instead (FAT through FUSE), beforeFreeName is asked first,
// with the placeholder still at to: true lets the rename go on as
// renameIfStill's; false ends it there, the placeholder removed while it is
// still ours and nothing renamed (Failed, ECANCELED). The caller checks
// there what that file system does to a folder renamed. Never asked on any
// other route.
StillOutcome renameFolderIfStill(const std::string& from, const FileIdentity& made,
                                 const std::string& to, const FreeNameCheck& beforeFreeName);

// Removes the file given up, at `at` (removeIfStill, held as there), and
// forgets its note.
StillOutcome removeGivenUp(const std::string& at, const FileIdentity& file, int held = -1);
// Moves the file given up from `at` back to name (renameIfStill: never onto
// anything there), and forgets its note once it is back.
StillOutcome putBackGivenUp(const std::string& at, const FileIdentity& file,
                            const std::string& name);
// Undoes a rename that exchanged names: made, now at to, and the file given
// up, now at from, swap back while each name still leads to its file; the
// note of the file given up goes.
StillOutcome swapBack(const std::string& to, const FileIdentity& made, const std::string& from,
                      const FileIdentity& givenUp);

}  // namespace TarvoBased
