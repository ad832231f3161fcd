/*
 * Makes, removes and sweeps the folders and files of benchmark runs, together with the notes by
 * which a later run recognises them. makeWorkFolder and makeWorkFile make and note, and
 * removeWorkFolder deletes and then drops the notes. Both sweeps hand TarvoBased::removeAbandoned
 * callbacks that print what became of each item.
 */
#include "AbandonedFolders.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "AbandonedEntries.h"
#include "BenchKit.h"
#include "NotedMaking.h"

namespace BenchKit {
namespace {

void tellLeftFolders() {
    // With true, madeFolders leaves out folders made without a note, for which the promise printed
    // here would not hold.
    for (const std::string& folder : madeFolders(true)) {
        std::printf("left %s, the work folder of this run: the next run removes it\n",
                    folder.c_str());
    }
}

// From now on, what any sweep of the run leaves is said on standard output,
// once: the run's log goes with its work folder.
void sayWhatIsLeft() {
    static std::once_flag once;
    std::call_once(once, [] {
        TarvoBased::tellLeftTo([](const TarvoBased::LeftWork& left) {
            std::printf("left %s, %s\n", left.path.c_str(), TarvoBased::whyLeft(left).c_str());
            // Flushed line by line, because a sweep elsewhere in the run may report too, not just
            // the two below that flush at their end.
            std::fflush(stdout);
        });
    });
}

}  // namespace

std::string makeWorkFolder(const char* prefix) {
    bool noted = false;
    // The prefix serves both as the start of the folder's name and as what it is noted under, so
    // the later sweep must be given the same one.
    const std::string folder = makeFolder(prefix, prefix, &noted);
    if (folder.empty()) {
        return folder;
    }
    if (!noted) {
        std::fprintf(stderr, "cannot note %s: should the run be killed, it stays behind\n",
                     folder.c_str());
    }
    static std::once_flag once;
    // One registration covers folders made later too, as tellLeftFolders reads the list when it
    // runs. whenEndedAsItStands keeps a single function, so a later call with another would
    // replace this one.
    std::call_once(once, [] { whenEndedAsItStands(tellLeftFolders); });
    return folder;
}

std::string makeWorkFile(const std::string& folder, const std::string& name, const char* prefix) {
    const std::string path = folder + "/" + name;
    const TarvoBased::NotedWork made = TarvoBased::makeNoted(TarvoBased::Making::File, prefix, 0644,
                                                             [&path](int) { return path; });
    if (made.fd < 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(made.error));
        return std::string();
    }
    if (!made.noted) {
        std::fprintf(stderr, "cannot note %s: should the run be killed, it stays behind\n",
                     path.c_str());
    }
    ::close(made.fd);
    return path;
}

void removeWorkFolder(const std::string& folder) {
    removeFolder(folder);
    // The notes go last: a run killed during the removal still leaves the rest known to the next
    // sweep.
    TarvoBased::forgetMadeBelow(folder);
}

int sweepAbandonedFolders(const char* prefix) {
    // Set up before the sweep starts, so that what this very sweep leaves is said too.
    sayWhatIsLeft();
    const int removed =
        TarvoBased::removeAbandoned(temporaryFolder(), prefix, [](const std::string& path) {
            std::printf("removed %s, the work folder of a run that was killed\n", path.c_str());
        });
    std::fflush(stdout);
    return removed;
}

void sweepOutputFolder(const std::string& folder) {
    sayWhatIsLeft();
    TarvoBased::removeAbandoned(
        folder, std::string(),
        [](const std::string& path) {
            std::printf("removed %s, left unfinished by a run that was killed\n", path.c_str());
        },
        nullptr, nullptr,
        [](const std::string& at, const std::string& name, bool back) {
            // When back is true the file stands under name again; otherwise that name is taken and
            // the file stays at the path in at.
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
