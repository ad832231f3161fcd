// The base of every importer the AV manager makes: an importer is owned by
// the manager's ImporterRegistry and handed back to it by Free.
#pragma once

#include "AVBased/avimporter.h"
#include "LiveSources.h"

namespace stelvor {

class ImporterRegistry;

class ManagedImporter : public AVBased::IAVImporter {
public:
    explicit ManagedImporter(ImporterRegistry& registry) : registry_(registry) {}
    virtual ~ManagedImporter() = default;
    ManagedImporter(const ManagedImporter&) = delete;
    ManagedImporter& operator=(const ManagedImporter&) = delete;

    // The caller lets go of the importer; the registry destroys it at once,
    // or, while sources made from it still live, once they are gone and
    // ReleaseUselessImporters runs.
    void Free() final;

    // True while sources made by the importer are alive. Any thread.
    bool HasLiveSources() const { return liveSources_.any(); }

protected:
    // The registry that owns the importer; lent to importers it makes for
    // its own use.
    ImporterRegistry& registry() const { return registry_; }
    // What each source the importer makes holds while it lives.
    const LiveSources& liveSources() const { return liveSources_; }

private:
    ImporterRegistry& registry_;
    LiveSources liveSources_;
};

}  // namespace stelvor
