// One clip of a chain of Blu-ray clips read as one source (ClipChain.h).
// Plain data without FFmpeg, so that job descriptions can carry it.
#pragma once

#include <string>
#include <vector>

namespace enginebluray {

struct ChainPart {
    // The clip's stream file: a plain file or a file inside a disc image
    // (DiscPath.h).
    std::string path;
    // Seconds of the clip, from its first timestamp; out < 0: to its end.
    double in = 0;
    double out = -1;
    // The ids (PIDs) of the clip's streams that play the chain's chosen
    // video, sound and subtitles; -1: none named, the clip's streams then
    // continue the first clip's streams of the same id.
    int videoId = -1;
    int audioId = -1;
    int subtitleId = -1;
};

using ClipList = std::vector<ChainPart>;

}  // namespace enginebluray
