#include "avbase_joblocator.h"

namespace AVBased {

std::string ChosenStreamsLocator(const std::string& path, const ChosenStreams& chosen) {
    CSourceURL url = CSourceURL::FromPath(path);
    url.SetMovieId(chosen.movieId);
    url.SetAudioStreamId(chosen.audioId);
    url.SetVideoStreamId(chosen.videoId);
    if (chosen.subtitleBox) {
        url.SetSubtitleStreamId(chosen.subtitleId);
    }
    return url.GetURL();
}

}  // namespace AVBased
