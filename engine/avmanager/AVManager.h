// The AV manager (IAVManager of avmanager.h): makes importers of media files,
// DVDs, edit timelines (".seix") and HTML text and keeps them in its
// registry, makes the effects' processing objects and the layer compositor,
// answers the options, and refuses the kinds of object this build cannot
// make yet (the effects without rendering, VFW codecs) with a reason in the
// thread's error object.
//
// Made by CreateAVManager; destroyed by Free, which destroys every importer
// still left. Driven from the GUI thread; ReleaseUselessImporters and the
// options may also be used from another thread.
#pragma once

#include <string>

#include "AVBased/avmanager.h"
#include "ImporterRegistry.h"
#include "ManagerOptions.h"

namespace stelvor {

class AVManager final : public AVBased::IAVManager {
public:
    explicit AVManager(std::string appFolder);

    void Free() override;
    AVBased::IAVImporter* CreateImporter(const char* name) override;
    AVBased::IAVImporter* CreateImporterByFile(const char* path) override;
    void ReleaseUselessImporters() override;
    AVBased::IAVFrameProc* CreateAVProc(const char* name) override;
    AVBased::IVfwCodec* GetVfwCodec(const char* name) override;
    bool SetOption(const char* name, const char* value) override;
    bool GetOption(const char* name, char* buffer, int* size) override;

private:
    ~AVManager() = default;

    std::string appFolder_;
    ImporterRegistry importers_;
    ManagerOptions options_;
};

}  // namespace stelvor
