// Copying a set of files into a new folder so that nothing half-done is
// ever left under the folder's name: the files are written into a partial
// folder beside it (".<name>.partial-<process id>", <name> shortened when
// the whole would not fit the file system's limit on a name's length; with
// "-<n>" after it when that name is taken by anything else), each read back
// once and compared with what was read of its source, and the partial
// folder is renamed into place once the finished copy is judged. A stop, a
// failure or a full disk removes what the copy made in the partial folder
// again (PartialFolder.h), and nothing else; one left by a copy that was
// killed is removed later by removeStalePartialFolders.
//
// The partial folder is noted as the process's own work from before its
// creation to its end (makeNoted): a sweep removes only partial folders so
// noted by a process that has ended, never a folder merely named alike, and
// names one left by a kill the instant it was made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace enginecommon {

struct CopyControl {
    // Told the bytes copied so far and the bytes to copy, now and then.
    std::function<void(int64_t done, int64_t total)> progress;
    // Asked between blocks; true stops the copy.
    std::function<bool()> stopped;
    // Asked between blocks; while true, the copy waits.
    std::function<bool()> paused;
    // Told each file's path once it is written and flushed, before it is
    // read back and compared with its source.
    std::function<void(const std::string& path)> written;
};

struct FileToCopy {
    std::string source;    // a plain file
    std::string relative;  // its path below the destination
    bool folder = false;   // only a folder to make at relative (source unused)
};

// Copies files into destination, a folder that must not exist yet, and
// makes the folders listed among them (also empty ones). Returns the paths of
// the files written (below destination). Once every file is written, the
// partial folder is judged before anything else: it must hold exactly the
// folders the copy made and the files it wrote, each still the very file
// written (a plain file with one name, never another file put in its place)
// with the size and times its read-back found (FileCopier.h); what another
// program removed, changed, replaced, linked or added there meanwhile fails
// the copy. A copy that fails leaves what another program put in its
// partial folder there, with the folders holding it, and its reason ends
// by naming that folder. Throws EngineError: ERR_DUPLICATED
// when destination exists, when another copy of this process into it is
// under way, and when it appeared while the files were copied (what appeared
// is left as it is; the copy is removed); ERR_BAD_PARAM, before anything is
// copied, when its name is longer than its folder's file system takes;
// ERR_SYSTEM_CALL when a file cannot be read or written (the system's
// reason, a full disk, a read-only file system or a folder that lets
// nothing be written named as such), and, before the copy takes its name,
// when the destination's file system would rename the folder to a free name
// and does not keep what a folder holds when the folder is renamed
// (PartialFolder::commit); ERR_BAD_FORMAT when a written file
// differs from its source, and when the finished copy is not what was
// copied; ERR_BAD_STATE when stopped; ERR_SYSTEM_CALL
// naming the folder when destination's folder (or the partial folder) was
// removed while the files were copied. Paths in the reasons name the copy
// as destination; the partial folder is named only as where what stays of
// a failed copy stays (what another program put there). judge, when given, is called with
// the partial folder once every file is written and checked, before it is
// renamed into place: what it throws fails the copy (the copy is removed),
// as when the files copied, each faithful to what was read, no longer make
// a whole disc because the source changed while it was read. Runs on the
// caller's thread.
std::vector<std::string> copyVerified(
    const std::vector<FileToCopy>& files, const std::string& destination,
    const CopyControl& control,
    const std::function<void(const std::string& partialFolder)>& judge = nullptr);

// Throws EngineError ERR_BAD_PARAM when destination is one of folders (the
// folders a disc copy reads), lies inside one, is the folder holding one,
// or lies inside any other folder of that folder (every folder beside a
// disc's VIDEO_TS or BDMV is the disc's), the paths taken as the system
// resolves them (links, "." and "..", repeated and trailing slashes): a
// disc is never copied into itself. A destination beside them (a new name
// beside a disc's VIDEO_TS or BDMV) is allowed, also when the folder itself
// does not exist.
void refuseDestinationInside(const std::vector<std::string>& folders,
                             const std::string& destination);

// Whether name (no folder) has the form of a partial folder's name:
// ".<name>.partial-<digits>", or with "-<digits>" after it when that name
// was taken. The form proves nothing about who made a folder.
bool isPartialFolderName(const std::string& name);

// Removes from folder the partial folders (with everything in them) that
// copies of processes which have ended noted making there and left, each
// only while its name still leads to the very folder made. copyVerified
// does it in the destination's folder before it starts. Answers how many
// were removed.
int removeStalePartialFolders(const std::string& folder);

}  // namespace enginecommon
