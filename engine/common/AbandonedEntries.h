// The hidden work files a process leaves behind when it is killed (an
// unfinished output, a partial copy folder): found, and held so that no
// new writer can take one while it is removed.
//
// Free functions; any thread.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace enginecommon {

// A writer's file or folder this long unchanged may be counted abandoned:
// its writer holds its lock from the moment it is made.
constexpr std::time_t kCreationGraceSeconds = 10;

// One entry found abandoned, locked by fd until the caller closes it.
struct AbandonedEntry {
    std::string name;
    int fd;
};

// The entries of folder whose names pass isWorkName, opened with openFlags
// (plus O_RDONLY, O_NOFOLLOW and O_CLOEXEC), that are no folder unless
// O_DIRECTORY asks for one, have not changed for kCreationGraceSeconds and
// that no process holds locked; each is locked (LOCK_EX) and its name
// still leads to what was locked. Empty when the folder cannot be read.
std::vector<AbandonedEntry> lockAbandonedEntries(
    const std::string& folder, const std::function<bool(const std::string&)>& isWorkName,
    int openFlags);

}  // namespace enginecommon
