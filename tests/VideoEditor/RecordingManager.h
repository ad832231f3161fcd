// An AV manager for tests that hands out the real manager's processing
// objects wrapped so that every creation, property, seek, processing call
// and release is written to a log, in order ("create gray", "set gray
// mirror=1", "seek VideoComposite 1000", "process gray", "inplace reverse",
// "release gray"; a refused creation logs "refused <name>"), and so are a
// compositor's layer calls ("add layer <url> -> <id>", "remove layer <id>",
// "set layer <id> at <left>,<top> size <w>x<h>", "refresh layer <id>").
#pragma once

#include <string>
#include <vector>

#include "AVBased/avmanager.h"

class RecordingManager : public AVBased::IAVManager {
public:
    // real: the manager whose processors are wrapped (not owned).
    explicit RecordingManager(AVBased::IAVManager* real) : real_(real) {}

    std::vector<std::string>& log() { return log_; }

    void Free() override {}
    AVBased::IAVImporter* CreateImporter(const char* name) override {
        return real_->CreateImporter(name);
    }
    AVBased::IAVImporter* CreateImporterByFile(const char* path) override {
        return real_->CreateImporterByFile(path);
    }
    void ReleaseUselessImporters() override { real_->ReleaseUselessImporters(); }
    AVBased::IAVFrameProc* CreateAVProc(const char* name) override;
    AVBased::IVfwCodec* GetVfwCodec(const char* name) override { return real_->GetVfwCodec(name); }
    bool SetOption(const char* name, const char* value) override {
        return real_->SetOption(name, value);
    }
    bool GetOption(const char* name, char* buffer, int* size) override {
        return real_->GetOption(name, buffer, size);
    }

private:
    AVBased::IAVManager* real_;
    std::vector<std::string> log_;
};
