#include "AbandonedFolders.h"

#include <cstdio>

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

void removeWorkFolder(const std::string& folder) {
    removeFolder(folder);
    TarvoBased::forgetMade(folder);
}

int sweepAbandonedFolders(const char* prefix) {
    const int removed =
        TarvoBased::removeAbandoned(temporaryFolder(), prefix, [](const std::string& path) {
            std::printf("removed %s, the work folder of a run that was killed\n", path.c_str());
        });
    std::fflush(stdout);
    return removed;
}

}  // namespace BenchKit
