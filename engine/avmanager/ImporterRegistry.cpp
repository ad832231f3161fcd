/*
 * Keeps the importers in a list under a mutex and decides when they are destroyed. Free leads to
 * release, which marks the entry and takes it out unless sources still live; releaseUseless later
 * sweeps the marked entries that had to wait. Doomed importers are moved to a local declared
 * outside the locked block, so their destructors run after the unlock.
 */
#include "ImporterRegistry.h"

#include <algorithm>

namespace stelvor {

void ManagedImporter::Free() {
    registry_.release(this);
}

ImporterRegistry::~ImporterRegistry() {
    clear();
}

ManagedImporter* ImporterRegistry::adopt(std::unique_ptr<ManagedImporter> importer) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{std::move(importer), false});
    return entries_.back().importer.get();
}

void ImporterRegistry::release(ManagedImporter* importer) {
    std::unique_ptr<ManagedImporter> doomed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.importer.get() == importer;
        });
        if (found == entries_.end()) {
            return;
        }
        // The mark stays on an entry that is kept for its live sources; releaseUseless knows it by
        // that.
        found->freed = true;
        if (found->importer->HasLiveSources()) {
            return;
        }
        doomed = std::move(found->importer);
        entries_.erase(found);
    }
    // Destroyed outside the lock: the importer may take its time closing.
}

void ImporterRegistry::releaseUseless() {
    std::vector<std::unique_ptr<ManagedImporter>> doomed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->freed && !it->importer->HasLiveSources()) {
                doomed.push_back(std::move(it->importer));
                // erase answers the next entry, so the iterator must not be advanced as well.
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void ImporterRegistry::clear() {
    std::vector<Entry> doomed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        doomed.swap(entries_);
    }
}

}  // namespace stelvor
