// The "DVDImporter": opens a DVD (a VIDEO_TS folder or a folder holding one,
// an IFO file, an image) with engine/dvd, reporting the load through the
// progress callback of its IDVDLoader, and describes it twice: as title
// sets with titles, chapters and streams (IDVDInfo, DVDTitleSet records),
// and as one movie per title (GetMovieInfo; movie id = the disc's title
// number). CreateRawSource makes a DVDTitleSource of a title.
//
// Scrambled discs are recognised (IsScrambled) and never read. A title set
// whose information file is damaged is reported as stage 10 (bad sectors);
// when the callback goes on, the set is kept as not offered.
//
// Driven from one thread (the GUI thread); OpenSource blocks it and calls
// the progress callback from inside. Failures follow avbase_types.h.
#pragma once

#include <memory>
#include <string>

#include "AVBased/dvd.h"
#include "DVDRecords.h"
#include "DvdFacts.h"
#include "ManagedImporter.h"

namespace stelvor {

class DVDImporter final : public ManagedImporter,
                          public AVBased::IDVDInfo,
                          public AVBased::IDVDLoader {
public:
    explicit DVDImporter(ImporterRegistry& registry);

    void* GetInterface(const char* name) override;
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    // Opens path, replacing a disc opened before only when it succeeds.
    // False, with the reason in the error object, when it is no readable
    // DVD or the progress callback stopped it.
    bool OpenSource(const char* path) override;
    bool Reset(int flags) override;
    bool PrepareRawSource() override;
    int GetMovieCount() override;
    const AVBased::MovieInfo* GetMovieInfo(int index) override;
    bool SupportsMultipleSources() override;
    // A source of the title movieId with the video (DVD_VIDEO_STREAM_ID or
    // -1) and audio stream (an id of the title or -1).
    AVBased::IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) override;

    int GetTitleSetCount() override;
    const AVBased::DVDTitleSet* GetTitleSet(int index) override;
    // Whether the disc at path is scrambled; the open disc's answer is
    // found once and kept.
    bool IsScrambled(const char* path) override;
    bool IsDefaultSelected(int movieId) override;

    bool SetProgressCallback(AVBased::DVDLoadProgressCallback callback, void* context) override;
    const AVBased::DVDDiscInfo* GetDiscInfo() override;

private:
    bool report(int stage, double percent);

    AVBased::ImporterInfo info_;
    AVBased::DVDLoadProgressCallback callback_ = nullptr;
    void* context_ = nullptr;
    std::string path_;
    std::unique_ptr<enginedvd::DiscFacts> facts_;
    std::unique_ptr<DVDRecords> records_;
    std::string name_;
    AVBased::DVDDiscInfo discInfo_;
    int scrambled_ = -1;  // -1 not yet known
};

}  // namespace stelvor
