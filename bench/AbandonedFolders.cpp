#include "AbandonedFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AbandonedEntries.h"
#include "BenchKit.h"

namespace BenchKit {

std::string makeWorkFolder(const char* prefix) {
    const std::string folder = makeFolder(prefix);
    if (!folder.empty() && !TarvoBased::noteMade(folder, prefix)) {
        std::fprintf(stderr, "cannot note %s: should the run be killed, it stays behind\n",
                     folder.c_str());
    }
    return folder;
}

std::string makeWorkFile(const std::string& folder, const std::string& name, const char* prefix) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
        return std::string();
    }
    if (!TarvoBased::noteMade(path, prefix, fd)) {
        std::fprintf(stderr, "cannot note %s: should the run be killed, it stays behind\n",
                     path.c_str());
    }
    ::close(fd);
    return path;
}

void removeWorkFolder(const std::string& folder) {
    removeFolder(folder);
    TarvoBased::forgetMadeBelow(folder);
}

int sweepAbandonedFolders(const char* prefix) {
    const int removed =
        TarvoBased::removeAbandoned(temporaryFolder(), prefix, [](const std::string& path) {
            std::printf("removed %s, the work folder of a run that was killed\n", path.c_str());
        });
    std::fflush(stdout);
    return removed;
}

void sweepOutputFolder(const std::string& folder) {
    TarvoBased::removeAbandoned(
        folder, std::string(),
        [](const std::string& path) {
            std::printf("removed %s, left unfinished by a run that was killed\n", path.c_str());
        },
        nullptr,
        [](const std::string& path) {
            std::printf(
                "left %s, left unfinished by a run that was killed: its file system "
                "cannot show it is still what that run made\n",
                path.c_str());
        },
        [](const std::string& at, const std::string& name, bool back) {
            if (back) {
                std::printf(
                    "put back %s, which the Overwrite rule of a run that was killed had "
                    "given up\n",
                    name.c_str());
            } else {
                std::printf(
                    "left %s, which the Overwrite rule of a run that was killed gave up "
                    "for %s, whose name is taken\n",
                    at.c_str(), name.c_str());
            }
        });
    std::fflush(stdout);
}

}  // namespace BenchKit
