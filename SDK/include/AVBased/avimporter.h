// Importers of the AV manager (libstelvor.so): each describes one media
// file, disc or edit timeline as movies and streams and makes raw sources of
// them.
//
// An importer is made by IAVManager::CreateImporter or CreateImporterByFile,
// owned by the caller (several holders may share it; the last one calls
// Free) and released with Free after every source made from it. Records and
// interfaces it hands out stay valid while it lives. Importers are driven
// from one thread at a time (the GUI thread). Failures follow the convention
// of avbase_types.h.
#pragma once

#include <cstdint>

#include "avbase_types.h"

namespace AVBased {

class IAVSource;

// Importer names of IAVManager::CreateImporter.
constexpr const char* IMPORTER_SIMPLE_EDIT = "SimpleEditImporter";
constexpr const char* IMPORTER_DVD = "DVDImporter";
constexpr const char* IMPORTER_HTML_TEXT = "SimpleHTMLTextImporter";

// GetInterface names of importers (the DVD ones are in dvd.h).
constexpr const char* IMPORTER_INTERFACE_TIMELINE = "ISimpleEditTimeLine";
constexpr const char* IMPORTER_INTERFACE_CHAPTERS = "IChapterInfoName";
constexpr const char* IMPORTER_INTERFACE_MOVIE_INFO_EXT = "IMovieInfoExt";

struct ImporterInfo {
    int32_t reserved = 0;
    const char* name = nullptr;  // the importer's name, for logs
};

class IAVImporter {
public:
    // A further interface by name (IMPORTER_INTERFACE_*), not owned, valid
    // while the importer lives; null when the importer has none.
    virtual void* GetInterface(const char* name) = 0;
    // Releases the importer.
    virtual void Free() = 0;
    // Never null.
    virtual const ImporterInfo* GetImporterInfo() = 0;
    // Opens a disc (UTF-8 path of a folder, image or IFO file); blocks until
    // done, calling the progress callback registered on its loader interface.
    // False on failure and when the callback asked to stop.
    virtual bool OpenSource(const char* path) = 0;
    // Empties an edit importer: its timeline has no items afterwards. flags
    // is 0.
    virtual bool Reset(int flags) = 0;
    // Readies the importer for CreateRawSource; the program calls it before
    // making a DVD title's source.
    virtual bool PrepareRawSource() = 0;
    virtual int GetMovieCount() = 0;
    // Movie by position; null for a bad index (ERR_BAD_INDEX). A DVD
    // importer lists one movie per title of every title set, usable or not,
    // in the order of IDVDInfo.
    virtual const MovieInfo* GetMovieInfo(int index) = 0;
    virtual bool SupportsMultipleSources() = 0;
    // A new source of one movie with one video and one audio stream (ids of
    // the movie's streams; -1: no stream of that kind), owned by the caller
    // (Free). On an edit importer (0, 0, 0) gives the timeline's source; on a
    // media-file importer the streams of the locator it was opened from (or
    // the first video and audio stream). Null on failure.
    virtual IAVSource* CreateRawSource(int movieId, int videoStreamId, int audioStreamId) = 0;
};

// A chapter of a media file.
struct ChapterInfo {
    int32_t startMs = -1;        // -1 unknown
    int32_t endMs = -1;          // -1 unknown
    const char* name = nullptr;  // UTF-8
};

// The chapters of a media file (IMPORTER_INTERFACE_CHAPTERS).
class IChapterInfoName {
public:
    virtual int GetChapterCount() = 0;
    // Owned by the importer; null for a bad index.
    virtual const ChapterInfo* GetChapter(int index) = 0;
};

// Offered by importers of files that carry extended movie information (MXF);
// only its presence is asked for.
class IMovieInfoExt {};

}  // namespace AVBased
