// What CreateImporterByFile was asked to open: a file path, or a source
// locator text (avbase_url.h) naming a file with its movie and streams.
#pragma once

#include <string>

#include "SourceChoice.h"

namespace stelvor {

struct OpenRequest {
    // The locator did not name a stream of that kind: the movie's first.
    static constexpr int FIRST_STREAM = -3;

    std::string path;
    // movieId -1: the first movie. videoId and audioId may be FIRST_STREAM.
    SourceChoice choice{-1, FIRST_STREAM, FIRST_STREAM, -1};
};

// A text naming an existing file is that file (so that a file name holding
// "?" or "://" opens as it is); any other text is read as a locator. A
// locator's scheme must be empty or "file". Throws CBaseException
// ERR_BAD_PARAM for an empty path, ERR_NOT_FOUND for another scheme.
OpenRequest resolveOpenRequest(const std::string& text);

}  // namespace stelvor
