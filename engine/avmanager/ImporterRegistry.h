// The importers one AV manager made, and when each of them is destroyed.
//
// The caller owns an importer until it calls Free. A freed importer with no
// live source is destroyed at once; one whose sources still live stays until
// ReleaseUselessImporters finds them gone (its records stay valid for those
// sources meanwhile). An importer that was never freed is destroyed only
// with the registry (the manager's Free). Thread-safe: the manager's
// importer collector may run on another thread than the GUI.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ManagedImporter.h"

namespace stelvor {

class ImporterRegistry {
public:
    ImporterRegistry() = default;
    ~ImporterRegistry();
    ImporterRegistry(const ImporterRegistry&) = delete;
    ImporterRegistry& operator=(const ImporterRegistry&) = delete;

    // Takes ownership; answers the importer for the caller.
    ManagedImporter* adopt(std::unique_ptr<ManagedImporter> importer);
    // The caller's Free; an importer not (or no longer) held is ignored.
    void release(ManagedImporter* importer);
    // Destroys the freed importers whose sources are all gone.
    void releaseUseless();
    // Destroys every importer.
    void clear();

private:
    struct Entry {
        std::unique_ptr<ManagedImporter> importer;
        bool freed = false;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace stelvor
