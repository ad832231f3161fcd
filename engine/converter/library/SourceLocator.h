// A source as the program names it: a file path, or a source locator text
// (avbase_url.h) naming a file with its movie, its streams and options.
#pragma once

#include <string>
#include <vector>

#include "ConvertJob.h"

namespace kovrane {

struct LocatedStream {
    TrackKind kind = TrackKind::Video;
    int id = -1;  // the media libraries' stream id; < 0: none of this kind
    bool copy = false;
    bool forced = false;  // subtitles: only what the source marks as forced
};

struct LocatedSource {
    std::string path;
    int movieId = -1;  // the locator's movie, -1 when it names none
    // > 0: path is a DVD and this title of it is the source.
    int discTitle = 0;
    // Non-empty: the source is these Blu-ray clips one after another (as
    // ConvertJob::inputClips); path and streams are the first clip's.
    enginebluray::ClipList clips;
    // The streams the locator names, in its order; empty when it names none.
    std::vector<LocatedStream> streams;
    // Option "merge" = "1": the chosen sound tracks become one track.
    bool mergeTracks = false;

    // The first stream named of a kind, null when the locator names none.
    const LocatedStream* first(TrackKind kind) const;
    // How many streams of a kind the locator names (none-entries included).
    int count(TrackKind kind) const;
    // Whether the source is a media file of its own: no DVD title, no
    // Blu-ray title's clips and no stream file of a Blu-ray disc.
    bool isMediaFile() const;
};

// Whether path is a stream file below a disc's BDMV/STREAM folder (in a
// folder or an image).
bool isBlurayClip(const std::string& path);

// A text naming an existing file is that file, so that a file name holding
// "?" or "://" opens as it is; any other text is read as a locator. Throws
// StageError(SourceUnreadable) for an empty text, another scheme than
// "file" or a locator without a path.
LocatedSource locateSource(const std::string& text);

// A DVD title's locator (the disc's path with the title as its movie).
// Throws as locateSource, and StageError(BadJob) when it names no title.
LocatedSource locateDiscTitle(const std::string& text);

// The pipeline's choice for a located stream: the id, "none" for a
// none-entry, or "best" when the locator names no stream of the kind.
StreamChoice streamChoice(const LocatedStream* stream);

}  // namespace kovrane
