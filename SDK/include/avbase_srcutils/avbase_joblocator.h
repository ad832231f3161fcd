// The locator by which a conversion job names a source with its chosen
// streams (a media file, a Blu-ray clip or stream file), written in this one
// place for the main window's jobs, the command-line converter and the tests
// that hand the converter what the window hands it.
#pragma once

#include <string>

#include "avbase_url.h"

namespace AVBased {

// The streams a job takes from a source: the movie, the chosen sound and
// picture streams (CSourceURL::NONE: none) and, where the task has a
// subtitle box, the box's choice (NONE when it shows none or is greyed; it
// may carry STREAM_ID_FORCED_BIT). Without a box the locator names no
// subtitle at all.
struct ChosenStreams {
    int movieId = CSourceURL::NONE;
    int audioId = CSourceURL::NONE;
    int videoId = CSourceURL::NONE;
    bool subtitleBox = false;
    int subtitleId = CSourceURL::NONE;
};

// The locator of path (taken whole) naming the chosen streams: the movie,
// then the sound, the picture and the subtitle.
std::string ChosenStreamsLocator(const std::string& path, const ChosenStreams& chosen);

}  // namespace AVBased
