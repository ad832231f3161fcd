// The Blu-ray loader of libvessari.so, which the program loads at run time
// (dlopen of BDLOADER_LIBRARY, dlsym of BDLOADER_FACTORY); its absence is
// tolerated.
//
// A loader is made by CreateBDLoader, owned by the caller (shared by the
// items of one disc; the last holder calls Release). Records it hands out
// stay valid while it lives. Encrypted discs are recognised and refused,
// never decrypted. All calls come from one thread (the GUI thread). Failures
// follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoRuntime.h"
#include "TarvoStrings.h"

namespace AVBased {

struct MovieInfo;

constexpr const char* BDLOADER_LIBRARY = "libvessari.so";
constexpr const char* BDLOADER_FACTORY = "CreateBDLoader";

// A title or chapter as a sequence of clips. A clip path names the clip's
// stream file; for a disc image it is the image's path followed by the
// file's path on the disc ("/films/disc.iso/BDMV/STREAM/00001.m2ts"), which
// the media libraries open in place. In and out times count from the start
// of the clip's pictures.
struct BDChapter {
    uint32_t clipCount = 0;
    ::IStrings* clipPaths = nullptr;   // one per clip
    const double* inTimes = nullptr;   // seconds, one per clip
    const double* outTimes = nullptr;  // seconds, one per clip
    double opaque = 0.0;               // where it starts in its title; carried unchanged
    double duration = 0.0;             // seconds
    int64_t reserved = 0;
};

struct BDDiscInfo {
    const char* name = nullptr;  // UTF-8, may be null
    bool scrambled = false;
};

// Load progress: stage codes 0 start, 1 disc type, 12 clip files, 13 play
// lists, 14 cancelled, 15 completed; percent is the progress of the stage
// (0 to 100; a stage may be told several times).
// Called on the thread that called OpenDisc, from inside it. Returning false
// stops the load (OpenDisc then fails).
typedef bool (*BDLoadProgressCallback)(void* context, int stage, int reserved,
                                       unsigned int percent);

class IBDLoader {
public:
    // Registers the progress receiver (null removes it); context is handed
    // back unchanged.
    virtual bool SetProgressCallback(BDLoadProgressCallback callback, void* context) = 0;
    // Opens a disc: a BDMV or BDAV folder or an image file (UTF-8 path).
    // Blocks until done. False on failure and when the callback asked to stop.
    virtual bool OpenDisc(const char* path) = 0;
    // The opened disc; reserved is 0. Never null after a successful OpenDisc.
    virtual const BDDiscInfo* GetDiscInfo(int reserved) = 0;
    // The play-list names of the disc's titles, main title first; a new list
    // owned by the caller (Release). A title that cannot be played (a clip
    // of it is missing) keeps its place in the list, so that the position
    // of a title is the same whatever the state of the disc.
    virtual ::IStrings* GetPlaylistTitles() = 0;
    // The chapters of a play list: an array of *count records. Null (with
    // the reason, ERR_BAD_FORMAT) for a title that cannot be played.
    virtual const BDChapter* GetChapterList(const char* playlist, int* count) = 0;
    // The whole title of a play list; null as GetChapterList.
    virtual const BDChapter* GetTitleItem(const char* playlist) = 0;
    // The movie of a clip or stream file (UTF-8 path); null when unreadable.
    virtual const MovieInfo* GetMovieInfo(const char* path) = 0;
    // The paths of the disc's stream files; a new list owned by the caller
    // (Release).
    virtual ::IStrings* GetTitles() = 0;
    // Destroys the loader.
    virtual void Release() = 0;
    // Reads a play list's details ahead of its use: the movies of its clips.
    // False when the title has a clip that cannot be read.
    virtual bool QueryPlaylist(const char* playlist) = 0;
    // Which play lists the next OpenDisc offers as titles: skipDuplicates
    // leaves out play lists that repeat another title's clips; play lists
    // shorter than minSeconds are left out. By default duplicates are left
    // out and minSeconds is BDLOADER_DEFAULT_MIN_SECONDS.
    virtual void SetTitleFilter(bool skipDuplicates, unsigned minSeconds) = 0;
};

constexpr unsigned BDLOADER_DEFAULT_MIN_SECONDS = 2;

}  // namespace AVBased

// A new loader, owned by the caller (Release). Null on failure.
TARVO_EXPORT AVBased::IBDLoader* CreateBDLoader();
typedef AVBased::IBDLoader* (*CreateBDLoaderFunc)();
