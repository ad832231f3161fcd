// Output files of a task: each is written under a hidden temporary name in the
// destination folder and takes its final name only through commit(), so a
// failed or cancelled task never leaves a half file under the final name.
#pragma once

#include <string>

namespace kovrane {

class TemporaryOutput {
public:
    // Creates an empty file ".<name>.<random>.part" beside finalPath. Throws
    // outputError() (a full disk is DiskFull) when the folder is not writable.
    explicit TemporaryOutput(const std::string& finalPath);
    // Removes the temporary file unless it was committed.
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const { return path_; }
    const std::string& finalPath() const { return finalPath_; }

    // Moves the file to its final name and syncs the folder. replace=false
    // refuses to replace an existing file. Throws outputError() /
    // StageError(OutputError) on failure; the temporary file then stays until
    // this object ends.
    void commit(bool replace);
    // Changes the name commit() gives the file.
    void setFinalPath(const std::string& finalPath) { finalPath_ = finalPath; }
    void discard();

private:
    std::string finalPath_;
    std::string path_;
    bool committed_ = false;
};

// "<folder>/<stem>_Part<n>.<ext>" for finalPath "<folder>/<stem>.<ext>".
std::string partPath(const std::string& finalPath, int n);

// Whether a and b name the same existing file (hard links and symlinks too).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kovrane
