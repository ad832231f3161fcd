// The movie and streams a source is opened for.
#pragma once

namespace stelvor {

struct SourceChoice {
    int movieId = 0;
    int videoId = -1;     // -1: no video
    int audioId = -1;     // -1: no audio
    int subtitleId = -1;  // -1: no subtitles; may carry STREAM_ID_FORCED_BIT
};

}  // namespace stelvor
