/*
 * Turns the text to be opened into a path and a stream choice. The file system is asked first, and
 * the text is parsed as a locator only when nothing is found at that name. A locator's scheme and
 * path are checked before its ids are copied into the choice.
 */
#include "OpenRequest.h"

#include <unistd.h>

#include "BaseException.h"
#include "avbase_url.h"

namespace stelvor {
namespace {

// An id that is named passes through unchanged; whether the file has such a stream is not checked
// here.
int chosenStream(int locatorId) {
    return locatorId == AVBased::CSourceURL::NONE ? OpenRequest::FIRST_STREAM : locatorId;
}

}  // namespace

OpenRequest resolveOpenRequest(const std::string& text) {
    OpenRequest request;
    if (text.empty()) {
        TARVO_THROW(ERR_BAD_PARAM, "No file named");
    }
    if (::access(text.c_str(), F_OK) == 0) {
        request.path = text;
        return request;
    }
    AVBased::CSourceURL locator(text);
    const std::string& scheme = locator.GetScheme();
    if (!scheme.empty() && scheme != "file") {
        TARVO_THROW(ERR_NOT_FOUND,
                    ("Sources of the scheme \"" + scheme + "\" cannot be opened as files").c_str());
    }
    request.path = locator.GetPath();
    if (request.path.empty()) {
        TARVO_THROW(ERR_BAD_PARAM, ("The locator \"" + text + "\" names no file").c_str());
    }
    const int movieId = locator.GetMovieId();
    request.choice.movieId = movieId == AVBased::CSourceURL::NONE ? -1 : movieId;
    request.choice.videoId = chosenStream(locator.GetFirstVideoStreamId());
    request.choice.audioId = chosenStream(locator.GetFirstAudioStreamId());
    const int subtitleId = locator.GetFirstSubtitleStreamId();
    // An unnamed subtitle becomes -1, not FIRST_STREAM as for video and audio.
    request.choice.subtitleId = subtitleId == AVBased::CSourceURL::NONE ? -1 : subtitleId;
    return request;
}

}  // namespace stelvor
