// The "SimpleHTMLTextImporter": one movie (id 0) without streams of a
// file, whose raw sources (CreateRawSource(0, -1, -1)) are text pictures
// (HtmlTextSource.h) set through their ISimpleHTMLRender. The editor
// measures its text watermark with one. Driven from one thread at a time.
#pragma once

#include "ManagedImporter.h"

namespace stelvor {

class HtmlTextImporter final : public ManagedImporter {
public:
    explicit HtmlTextImporter(ImporterRegistry& registry);

    void* GetInterface(const char* name) override;
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    bool OpenSource(const char* path) override;
    bool Reset(int flags) override;
    bool PrepareRawSource() override;
    int GetMovieCount() override;
    const AVBased::MovieInfo* GetMovieInfo(int index) override;
    bool SupportsMultipleSources() override;
    AVBased::IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) override;

private:
    AVBased::ImporterInfo info_;
    AVBased::MovieInfo movie_;
};

}  // namespace stelvor
