// A timeline described as one movie, as an edit importer answers
// GetMovieInfo: movie 0 named after the timeline, with one video stream
// (id 0) and one audio stream (id 1) as far as the stream mode keeps them
// and the items' sources have them. Stream facts are those of the first
// item that has such a stream; durations are the timeline's playing length
// (every item's trimmed length, nested timelines resolved). Facts come from
// SetItemSourceInfo where given, else from reading the item's media file;
// an item whose source cannot be read counts with what is known (nothing).
#pragma once

#include <string>

#include "AVBased/avbase_types.h"
#include "Timeline.h"

namespace stelvor {

constexpr int kTimelineVideoStreamId = 0;
constexpr int kTimelineAudioStreamId = 1;

// Fills movie (cleared first). Throws std::bad_alloc only.
void describeTimeline(const enginetimeline::Timeline& timeline, const std::string& name,
                      AVBased::MovieInfo* movie);

}  // namespace stelvor
