// The DVD side of the AV manager (libstelvor.so): the records of a DVD's
// title sets and titles, and the two interfaces of the "DVDImporter"
// importer that describe and load a disc.
//
// IDVDInfo and IDVDLoader belong to their importer (IAVImporter::GetInterface)
// and live as long as it; so do the records they hand out. Scrambled discs
// are recognised and refused, never decrypted. All calls come from one thread
// (the GUI thread). Failures follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

namespace AVBased {

// GetInterface names of the DVD importer.
constexpr const char* IMPORTER_INTERFACE_DVD_INFO = "IDVDInfo";
constexpr const char* IMPORTER_INTERFACE_DVD_LOADER = "IDVDLoader";

constexpr int DVD_MAX_SUBTITLE_STREAMS = 32;
constexpr int DVD_MAX_AUDIO_STREAMS = 8;

struct DVDSubtitleInfo {
    const char* language = nullptr;  // UTF-8, may be null
    int32_t id = 0;                  // subtitle stream id
};

struct DVDAudioInfo {
    const char* description = nullptr;  // UTF-8 text shown to the user
    const char* codec = nullptr;
    int32_t sampleRate = 0;  // Hz
    int32_t channels = 0;
    int32_t id = 0;  // audio stream id
};

// One title of a title set. Copying the record copies the pointers; the
// pointed data stays the DVD information's.
struct DVDTitle {
    double duration = 0.0;  // seconds
    int32_t chapterCount = 0;
    const double* chapterStarts = nullptr;  // seconds, ascending, chapterCount entries
    int32_t subtitleCount = 0;
    DVDSubtitleInfo subtitles[DVD_MAX_SUBTITLE_STREAMS];
    int32_t audioCount = 0;
    DVDAudioInfo audios[DVD_MAX_AUDIO_STREAMS];
};

// The video of a title set: the same for all its titles.
struct DVDVideoInfo {
    const char* codec = nullptr;  // "mpeg2video", ...; may be null
    double frameRate = 0.0;       // frames per second
    uint32_t width = 0;           // pixels
    uint32_t height = 0;
};

struct DVDTitleSet {
    static constexpr int32_t STATE_NOT_OFFERED = -1;

    int32_t state = 0;  // STATE_NOT_OFFERED: the set's titles are not offered
    DVDVideoInfo video;
    int32_t titleCount = 0;
    const DVDTitle* titles = nullptr;
    // Why the titles of a set that is not offered cannot be read (UTF-8);
    // null for a readable set and for one left out by choice (another
    // title set's IFO file was opened).
    const char* problem = nullptr;
};

// The disc-wide description (IDVDInfo).
class IDVDInfo {
public:
    virtual int GetTitleSetCount() = 0;
    // Null for a bad index (ERR_BAD_INDEX).
    virtual const DVDTitleSet* GetTitleSet(int index) = 0;
    // True when the disc at path (UTF-8) is scrambled.
    virtual bool IsScrambled(const char* path) = 0;
    // Whether the title of that movie id is chosen when the disc is shown.
    virtual bool IsDefaultSelected(int movieId) = 0;
};

struct DVDDiscInfo {
    const char* name = nullptr;  // UTF-8, null when the disc has none
};

// Load progress: stage codes 0 start, 2 disc name, 3-9 title analysis,
// 10 bad sectors, 11 cancelled, 12 completed; percent is the progress of the
// stage. Called on the thread that called IAVImporter::OpenSource, from
// inside it. Returning false stops the load (OpenSource then fails).
typedef bool (*DVDLoadProgressCallback)(void* context, int stage, int reserved, double percent);

// Loading of a disc (IDVDLoader).
class IDVDLoader {
public:
    // Registers the progress receiver for the next OpenSource (null removes
    // it); context is handed back unchanged.
    virtual bool SetProgressCallback(DVDLoadProgressCallback callback, void* context) = 0;
    // The opened disc's description; null before a successful OpenSource.
    virtual const DVDDiscInfo* GetDiscInfo() = 0;
};

}  // namespace AVBased
