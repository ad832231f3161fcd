// Output files of a task: each is written under a hidden temporary name in the
// destination folder and takes its final name only through commit(), so a
// failed or cancelled task never leaves a half file under the final name.
//
// A temporary file is noted as this process's own work from before its
// creation to its end (TarvoBased::makeNoted): should the process be
// killed, the next sweep of its folder removes it, and only it
// (removeStaleTemporaries), or, when the kill came as it was made, before
// its identity was noted, leaves it and names it.
//
// commit() never replaces a file it was not told it may, on any file system
// where a plain rename works (TarvoBased::renameIfStill): a file found at
// the final name (one there all along, or one that appeared while the task
// ran) stays, and the output takes the next free name (nextOutputName).
// Only a file the user's Overwrite rule gave up when the task began
// (ReplaceableFiles) is replaced, only while it is shown to be still that
// file, and it is removed only once the whole output has its names. A
// finished output that cannot take a name is never removed for it.
#pragma once

#include <string>
#include <vector>

#include "ConvertFailure.h"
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
    // when the whole would not fit the folder's limit on a name's length). The file stays open
    // (descriptor()) for the object's life. Throws outputError() (a full disk is DiskFull) when
    // the folder is not writable, refuseFolderName's error when finalPath is a folder.
    explicit TemporaryOutput(const std::string& finalPath, bool sweep = true);
    // Removes the temporary file unless it was committed or left to the
    // user.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const { return path_; }
    // Open for reading and writing on the file made, whatever its name
    // leads to meanwhile: the output is written through it (Writer), never
    // through its name.
    int descriptor() const { return fd_.get(); }
    // The name commit() gives the file; after commit() the name it took.
    const std::string& finalPath() const { return finalPath_; }

    // Moves the file to its final name, or when another file is there (other
    // than the one replaceable gives up for that name), to the next free name
    // (nextOutputName), syncs the folder, and then removes the file given
    // up. Throws outputError() / StageError(OutputError) on failure, naming
    // the final path; the finished output is never removed for it: it stays
    // where it is (its temporary name), is the user's from then on (no
    // sweep takes it) and the error names it.
    void commit(const ReplaceableFiles& replaceable = {});
    // One try at the final name as it stands: false, nothing changed, when
    // another file is there, or when the file replaceable gives up for it
    // cannot be shown to be still that file (a file system without birth
    // times or generation numbers; logged). A file given up is kept aside
    // until dropGivenUp(). Throws outputError() / StageError(OutputError)
    // when the name cannot be taken; nothing is left to the user then:
    // leaveToUser() does that.
    bool tryCommit(const ReplaceableFiles& replaceable);
    // Removes the file the Overwrite rule gave up for the name taken: once
    // every file of the output has its name.
    void dropGivenUp();
    // Undoes a commit: the file goes back to its temporary name (and is
    // removed with this object), a file given up back to its name. False
    // when it cannot: the file then stays at its final name.
    bool takeBack();
    // The finished output is the user's from now: it stays where it is and
    // no sweep takes it. Answers where it is ("" when it is no longer there
    // or was removed).
    std::string leaveToUser();
    // Changes the name commit() gives the file.
    void setFinalPath(const std::string& finalPath) { finalPath_ = finalPath; }
    // Removes the temporary file (when it is still the one made here).
    void discard();

private:
    // Whether path leads to the file made here.
    bool isOurs(const std::string& path) const;

    // The descriptor, closed with the object.
    class Descriptor {
    public:
        Descriptor() = default;
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        void reset(int fd);
        int get() const { return fd_; }

    private:
        int fd_ = -1;
    };

    std::string finalPath_;
    std::string path_;
    Descriptor fd_;
    TarvoBased::FileIdentity made_;
    bool committed_ = false;
    bool leftToUser_ = false;
    // The file the Overwrite rule gave up for the name taken, and where it
    // is now ("" none).
    TarvoBased::FileIdentity givenUp_;
    std::string givenUpAt_;
};

// The error of a commit that failed, naming where the finished files stay
// (kept, none of them removed).
StageError keptForUser(const StageError& error, const std::vector<std::string>& kept);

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

// Whether output names the file source names (hard links and links to it
// too): an output that would replace its own source.
bool replacesSource(const std::string& source, const std::string& output);

}  // namespace kovrane
