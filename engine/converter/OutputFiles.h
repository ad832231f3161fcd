// Output files of a task: each is written under a hidden temporary name in the
// destination folder and takes its final name only through commit(), so a
// failed or cancelled task never leaves a half file under the final name.
//
// A temporary file is noted as this process's own work from its creation
// to its end (TarvoBased::noteMade): should the process be killed, the
// next sweep of its folder removes it, and only it (removeStaleTemporaries).
//
// commit() never replaces a file it was not told it may: a file found at the
// final name (one there all along, or one that appeared while the task ran)
// stays, and the output takes the next free name (nextOutputName). Only a
// file the user's Overwrite rule gave up when the task began
// (ReplaceableFiles) is replaced, and only while it is still that file.
#pragma once

#include <string>
#include <vector>

#include "FileIdentity.h"

namespace kovrane {

// A file at an output's name when its task began, which the finished output
// may replace while the name still leads to it.
struct ReplaceableFile {
    std::string path;
    TarvoBased::FileIdentity file;
};
using ReplaceableFiles = std::vector<ReplaceableFile>;

// The files now at finalPath and at the names of its parts (partPath 1, 2,
// ... as long as one is there): what a task under the Overwrite rule may
// replace.
ReplaceableFiles filesInPlace(const std::string& finalPath);

// Whether an output may take path now: nothing is there, or the very file
// replaceable names for it.
bool nameAvailable(const std::string& path, const ReplaceableFiles& replaceable);

// The name the Rename rule gives an output after path when something is at
// path: "<stem>(<n+1>).<ext>" when path's stem ends in "(<n>)", else
// "<stem>(0).<ext>"; the stem shortened (on whole UTF-8 characters) where
// the name would not fit the folder's limit on a name's length.
std::string nextOutputName(const std::string& path);
// The names an output tries (its own and those after it) before it gives
// up.
constexpr int kOutputNameTries = 1000;

class TemporaryOutput {
public:
    // Removes the stale temporary files of the folder (removeStaleTemporaries;
    // not when sweep is false: the later parts of one output), then creates an empty file
    // ".<name>.<random>.part" beside finalPath and notes it as this process's own (<name> shortened
    // when the whole would not fit the folder's limit on a name's length). Throws outputError() (a
    // full disk is DiskFull) when the folder is not writable,
    // refuseFolderName's error when finalPath is a folder.
    explicit TemporaryOutput(const std::string& finalPath, bool sweep = true);
    // Removes the temporary file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const { return path_; }
    // The name commit() gives the file; after commit() the name it took.
    const std::string& finalPath() const { return finalPath_; }

    // Moves the file to its final name, or when another file is there (other
    // than the one replaceable gives up for that name), to the next free name
    // (nextOutputName), and syncs the folder. Throws outputError() /
    // StageError(OutputError) on failure, naming the final path and, when the
    // finished file cannot be removed either (a folder that became
    // read-only), the temporary name it stays under, which is then the
    // user's.
    void commit(const ReplaceableFiles& replaceable = {});
    // One try at the final name as it stands: false, nothing changed, when
    // another file is there. Throws as commit() does.
    bool tryCommit(const ReplaceableFiles& replaceable);
    // Undoes a commit: the file goes back to its temporary name (and is
    // removed with this object). False when it cannot; it is then removed
    // from its final name, or was no longer there.
    bool takeBack();
    // Changes the name commit() gives the file.
    void setFinalPath(const std::string& finalPath) { finalPath_ = finalPath; }
    // Removes the temporary file (when it is still the one made here).
    void discard();

private:
    // Whether path leads to the file made here.
    bool isOurs(const std::string& path) const;
    [[noreturn]] void failToRename(int error);

    std::string finalPath_;
    std::string path_;
    TarvoBased::FileIdentity made_;
    bool committed_ = false;
    bool leftToUser_ = false;  // the finished output that could not take its name
};

// Whether name (no folder) has the form TemporaryOutput gives its files:
// ".<name>.<six letters or digits>.part". The form proves nothing about who
// made a file: the sweep goes by what was noted.
bool isTemporaryName(const std::string& name);

// Removes from folder the temporary files that processes which have ended
// (killed, crashed) noted making there and left, each only while its name
// still leads to the very file made. Files of running conversions, files
// merely named alike and those this process may not remove are left alone.
// Answers how many were removed.
int removeStaleTemporaries(const std::string& folder);

// Throws StageError(BadJob) when the name of finalPath is longer than
// the file system of its folder takes: a task refuses such a name before
// any work, not when its finished output takes the name.
void refuseOverlongName(const std::string& finalPath);

// Throws StageError(BadJob) when finalPath, or with splitBySize the name of
// its first part (partPath), is an existing folder: no file can take that
// name, so the task is refused before any work, not when its finished
// output is renamed. TemporaryOutput refuses such a name for every file.
void refuseFolderName(const std::string& finalPath, bool splitBySize = false);

// "<folder>/<stem>_Part<n>.<ext>" for finalPath "<folder>/<stem>.<ext>";
// <stem> is shortened (on whole UTF-8 characters) where the part's name
// would not fit the folder's limit on a name's length.
std::string partPath(const std::string& finalPath, int n);

// Whether a and b name the same existing file (hard links and symlinks too).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kovrane
