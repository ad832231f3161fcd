#include "BatchFolders.h"

#include <unistd.h>

#include <cerrno>

#include "AbandonedEntries.h"
#include "NotedKinds.h"
#include "NotedMaking.h"
#include "OwnedPath.h"

namespace {

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BatchFolders::~BatchFolders() {
    for (const Made& folder : made_) {
        ::close(folder.held);
    }
}

bool BatchFolders::make(const std::string& path) {
    TarvoBased::removeAbandoned(parentOf(path), TarvoBased::noted::kPartsFolder);
    const TarvoBased::NotedWork made =
        TarvoBased::makeNoted(TarvoBased::Making::Folder, TarvoBased::noted::kPartsFolder, 0777,
                              [&path](int) { return path; });
    if (made.path.empty()) {
        return false;
    }
    if (made.fd < 0) {
        // Made, but nothing proves later what its name leads to: it stays,
        // its note left for a sweep to tell.
        return true;
    }
    Made folder;
    folder.path = path;
    folder.held = made.fd;
    folder.identity = made.identity;
    std::lock_guard<std::mutex> lock(mutex_);
    made_.push_back(folder);
    return true;
}

void BatchFolders::removeEmptied() {
    std::vector<Made> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        made.swap(made_);
    }
    for (const Made& folder : made) {
        // A folder that holds anything is not removed (rmdir refuses it):
        // it holds the batch's outputs, or the user's files.
        const TarvoBased::StillOutcome removal =
            TarvoBased::removeIfStill(folder.path, folder.identity, folder.held);
        const bool holdsFiles = removal.what == TarvoBased::Still::Failed &&
                                (removal.error == ENOTEMPTY || removal.error == EEXIST);
        // One the system refused to remove for another reason stays noted,
        // for a later sweep.
        if (removal.what != TarvoBased::Still::Failed || holdsFiles) {
            TarvoBased::forgetMade(folder.path);
        }
        ::close(folder.held);
    }
}
