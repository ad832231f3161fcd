#include "BatchFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnedPath.h"

BatchFolders::~BatchFolders() {
    for (const Made& folder : made_) {
        ::close(folder.held);
    }
}

bool BatchFolders::make(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        return false;
    }
    Made folder;
    folder.path = path;
    folder.held = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.held < 0 || !TarvoBased::identify(folder.held, &folder.identity)) {
        // Made, but nothing proves later what its name leads to: it stays.
        if (folder.held >= 0) {
            ::close(folder.held);
        }
        return true;
    }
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
        // A folder that holds anything is not removed (rmdir refuses it).
        (void)TarvoBased::removeIfStill(folder.path, folder.identity, folder.held);
        ::close(folder.held);
    }
}
