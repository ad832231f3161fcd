// Helpers shared by the test suites: temporary folders and running a check as
// an unprivileged user.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A fresh folder under the system temporary folder, removed with everything
// in it when the object ends. Traversable by every user, so an unprivileged
// child can reach files inside it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;
    // Writes content into name (created or replaced); returns the full path.
    std::string write(const std::string& name, const std::string& content) const;
    // Creates the folder name (and its parents); returns the full path.
    std::string mkdir(const std::string& name) const;

private:
    std::string path_;
};

// Makes folder the process's working folder for the life of the object, for
// tests of relative paths; the previous one comes back at the end.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::string previous_;
};

// The folder for test media made once and shared by every test process of a
// run (the test discs): the build's shared media folder while it exists
// (CTest makes it before a run and removes it after), else a private
// temporary folder of this process, removed when the process exits. Never
// the working folder nor the source tree.
std::string sharedMediaFolder();

// Inverts the bits of the byte in the middle of a file, as a failing disk
// or cable may; false when it cannot be changed.
bool flipMiddleByte(const std::string& path);

// The names of what folder holds, sorted ("." and ".." left out).
std::vector<std::string> namesIn(const std::string& folder);

// Reads a whole file; "" when it cannot be read.
std::string readFile(const std::string& path);

// Sets the times of path (a file or folder, not a link's target) a minute
// back, as something an earlier run left; false when they cannot be set.
bool makeOld(const std::string& path);

// Polls condition (every few milliseconds) until it holds or limitMs have
// passed; true when it held. For tests without an event loop to wait in.
bool waitUntil(const std::function<bool()>& condition, int limitMs);

// Outcome of a check run as an unprivileged user.
enum class Unprivileged { Passed, Failed, Unavailable };

// Runs check in a child process with the rights of an ordinary user ("nobody"
// when running as root; the current user otherwise). Passed when check
// returns true, Unavailable when no unprivileged identity can be taken.
Unprivileged runUnprivileged(const std::function<bool()>& check);

// Gives path to the unprivileged user of runUnprivileged (chown when root).
void giveToUnprivileged(const std::string& path);

// Runs this executable again with argv in a private home: HOME, the XDG
// data, config, cache and runtime folders and TMPDIR inside a fresh folder
// "<tmp>/<prefix>-XXXXXX" (HOME itself, the rest at their usual places below
// it), USER "tester" and variable naming the folder. Waits for that run,
// removes the folder and returns the run's exit status (1 when it could not
// run or a signal ended it, said on stderr). For executables whose code
// reads the per-user folders when the process starts.
int runInPrivateHome(char** argv, const char* variable, const char* prefix);

// A run of some of this test executable's own tests in a new process of it
// (--gtest_filter=filter), with env added to the environment: for tests
// that need a library preloaded from the start of the process
// (FS_SHIM_PRELOAD, the file system shim of preload/FileSystemShim.cpp).
struct OwnTestsRun {
    bool ended = false;  // within the limit (else killed)
    int exitCode = -1;   // -1: ended by a signal
    std::string output;  // its standard output and error

    // Whether the run ended well and test (a full name) ran and passed in
    // it (not skipped).
    bool passed(const std::string& test) const {
        return ended && exitCode == 0 && output.find("[       OK ] " + test + " (") != std::string::npos;
    }
};
OwnTestsRun runOwnTests(const std::string& filter,
                        const std::vector<std::pair<std::string, std::string>>& env,
                        int limitMs);

}  // namespace TestSupport
