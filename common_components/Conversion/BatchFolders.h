// The folders a batch makes for its outputs (the folder that holds the parts
// of an output split into parts): each is noted in the run's record as the
// run's work from before it is made (TarvoBased::makeNoted), known by its
// identity and held open from its making, and once the batch is over (done,
// cancelled or cleared) it is removed again when nothing is in it, while its
// name still leads to it (TarvoBased::removeIfStill): every part cancelled
// or failed, the folder goes with them; a folder holding anything stays,
// and is no longer noted. Should the run be killed meanwhile, the next
// sweep of the folder's parent (the next start, or the next batch making a
// folder there) removes it once its noted parts are gone and it is empty,
// and names it when it holds anything else.
//
// make() on the GUI thread while tasks are added, removeEmptied() on the
// stop thread once the converter's tasks are gone; one mutex guards both.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "FileIdentity.h"

class BatchFolders {
public:
    BatchFolders() = default;
    ~BatchFolders();
    BatchFolders(const BatchFolders&) = delete;
    BatchFolders& operator=(const BatchFolders&) = delete;

    // Sweeps path's parent of the folders of batches that were killed, then
    // makes the folder path (its parent must exist): true when it was made
    // here; false when anything is at path (left as it is, never removed)
    // or it cannot be made.
    bool make(const std::string& path);
    // Removes each folder made that is empty and still the one made, and
    // forgets them all.
    void removeEmptied();

private:
    struct Made {
        std::string path;
        TarvoBased::FileIdentity identity;
        int held = -1;
    };

    std::mutex mutex_;
    std::vector<Made> made_;
};
