#include "UnrecordedWork.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <set>

#include "NotedKinds.h"
#include "RunRecords.h"

namespace TarvoBased {
namespace {

bool namedAsWork(const std::string& name) {
    return noted::isOutputName(name) || noted::isPartialCopyName(name) ||
           noted::isGivenUpName(name);
}

// The names in folder with the form of the program's unfinished work.
std::vector<std::string> namesOfWork(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (namedAsWork(entry->d_name)) {
                names.push_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// What this process told already: each is told once a process. Never
// destroyed: a sweep's thread may still look while the process ends.
bool toldBefore(const std::string& path) {
    static std::mutex* mutex = new std::mutex;
    static std::set<std::string>* told = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*mutex);
    return !told->insert(path).second;
}

}  // namespace

std::vector<LeftWork> unrecordedWork(const std::string& folder) {
    std::vector<LeftWork> found;
    if (records::census().unreadable.empty()) {
        return found;
    }
    // Listed before the records are read again: a running process notes
    // what it makes before making it, so what is listed is noted by then,
    // unless its process is done with it (and it is looked at once more).
    const std::vector<std::string> names = namesOfWork(folder);
    if (names.empty()) {
        return found;
    }
    const records::Census census = records::census();
    for (const std::string& name : names) {
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
        struct stat info {};
        if (census.noted.count(path) != 0 || ::lstat(path.c_str(), &info) != 0 ||
            toldBefore(path)) {
            continue;
        }
        LeftWork left;
        left.path = path;
        left.why = LeftWork::Why::Unrecorded;
        left.unreadable = census.unreadable;
        found.push_back(left);
    }
    return found;
}

}  // namespace TarvoBased
