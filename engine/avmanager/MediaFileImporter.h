// The importer of one media file (anything libavformat reads): one movie
// with the file's video, audio and subtitle streams (MediaDescription.h,
// stream ids by the rule of StreamIds.h), its chapters
// (IMPORTER_INTERFACE_CHAPTERS, always offered, possibly empty) and, for
// MXF files, IMPORTER_INTERFACE_MOVIE_INFO_EXT.
//
// The file is read once when the importer is made and closed again; each
// raw source opens it anew. CreateRawSource(0, 0, 0) (never a valid choice
// of streams, since one stream cannot be both the video and the audio)
// gives the importer's own choice: the movie and streams of the locator it
// was opened from, else the first video and the first audio stream.
//
// Driven from one thread at a time (the GUI thread); the count of live
// sources may be asked from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ManagedImporter.h"
#include "MediaDescription.h"
#include "OpenRequest.h"

namespace stelvor {

class MediaFileImporter final : public ManagedImporter, public AVBased::IChapterInfoName {
public:
    // Reads the file of request. Throws CBaseException (see openMediaInput
    // and describeMedia; ERR_NOT_FOUND when the locator names a movie or
    // stream the file does not have) and std::bad_alloc.
    MediaFileImporter(ImporterRegistry& registry, const OpenRequest& request);

    void* GetInterface(const char* name) override;
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    bool OpenSource(const char* path) override;
    bool Reset(int flags) override;
    bool PrepareRawSource() override;
    int GetMovieCount() override;
    const AVBased::MovieInfo* GetMovieInfo(int index) override;
    bool SupportsMultipleSources() override;
    AVBased::IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) override;

    int GetChapterCount() override;
    const AVBased::ChapterInfo* GetChapter(int index) override;

private:
    int firstStreamId(int type) const;
    void checkStream(int id, int type) const;

    std::string path_;
    MediaDescription description_;
    SourceChoice ownChoice_;
    AVBased::ImporterInfo info_;
    AVBased::IMovieInfoExt movieInfoExt_;
};

}  // namespace stelvor
