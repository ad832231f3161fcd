// A stand-in importer that reports movies built by the test and counts the
// calls the task items make on it. Free marks it released instead of
// deleting it, so a test can still read what happened.
#pragma once

#include <string>
#include <vector>

#include "AVBased/avimporter.h"
#include "AVBased/avsource.h"

class FakeSource final : public AVBased::IAVSource {
public:
    void* GetInterface(const char*) override { return nullptr; }
    void Free() override { ++freed; }
    bool ReadFrame(AVBased::ReadFrameResult*, int, int) override { return false; }
    bool Seek(uint32_t) override { return false; }

    int freed = 0;
};

class FakeImporter : public AVBased::IAVImporter {
public:
    void* GetInterface(const char*) override { return nullptr; }
    void Free() override { ++freed; }
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    bool OpenSource(const char*) override { return false; }
    bool Reset(int) override { return true; }
    bool PrepareRawSource() override { return true; }
    int GetMovieCount() override { return static_cast<int>(movies.size()); }
    const AVBased::MovieInfo* GetMovieInfo(int index) override {
        return index >= 0 && index < static_cast<int>(movies.size()) ? &movies[index] : nullptr;
    }
    bool SupportsMultipleSources() override { return false; }
    AVBased::IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) override;

    // The ids of the last CreateRawSource call.
    int lastMovieId = -100;
    int lastVideoId = -100;
    int lastAudioId = -100;
    bool failSources = false;
    int freed = 0;
    std::vector<AVBased::MovieInfo> movies;
    std::vector<FakeSource*> sources;  // every source made, owned by the importer

    ~FakeImporter();

private:
    AVBased::ImporterInfo info_{0, "FakeImporter"};
};

// A stream record with the given facts; name and codec become owned texts.
AVBased::StreamInfo makeStream(int type, int id, double duration, int width = 0, int height = 0,
                               const char* codec = "codec");
// A movie record holding streams (copied) with id and flags.
AVBased::MovieInfo makeMovie(int id, const std::vector<AVBased::StreamInfo>& streams, int flags = 0,
                             const char* name = "movie");
