// Output files of a task: each is written under a hidden temporary name in the
// destination folder and takes its final name only through commit(), so a
// failed or cancelled task never leaves a half file under the final name.
//
// A temporary file is held with an exclusive flock() from its creation to
// its end: the lock tells a file being written from one whose writer died
// (killed, crashed, the machine went down), which is removed the next time
// a temporary file is made in that folder.
#pragma once

#include <string>

namespace kovrane {

class TemporaryOutput {
public:
    // Removes the stale temporary files of the folder (removeStaleTemporaries),
    // then creates an empty file ".<name>.<random>.part" beside finalPath and
    // locks it (<name> shortened when the whole would not fit the folder's
    // limit on a name's length). Throws outputError() (a full disk is DiskFull) when the folder
    // is not writable, refuseFolderName's error when finalPath is a folder.
    explicit TemporaryOutput(const std::string& finalPath);
    // Removes the temporary file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const { return path_; }
    const std::string& finalPath() const { return finalPath_; }

    // Moves the file to its final name and syncs the folder. replace=false
    // refuses to replace an existing file. Throws outputError() /
    // StageError(OutputError) on failure, naming the final path and, when the
    // finished file cannot be removed either (a folder that became
    // read-only), the temporary name it stays under.
    void commit(bool replace);
    // Changes the name commit() gives the file.
    void setFinalPath(const std::string& finalPath) { finalPath_ = finalPath; }
    void discard();

private:
    void unlock();

    std::string finalPath_;
    std::string path_;
    int lockFd_ = -1;  // open on the file, holding its flock
    bool committed_ = false;
};

// Whether name (no folder) is a temporary file name of ours:
// ".<name>.<six letters or digits>.part".
bool isTemporaryName(const std::string& name);

// Removes from folder every temporary file of ours whose writer is gone: no
// process holds its lock, and it has not been written to for a few seconds
// (a file is created an instant before it is locked). Files of other names,
// of running writers and those this process may not remove are left alone.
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
