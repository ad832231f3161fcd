// What a Matroska file tells of its tracks' lengths. Matroska keeps no
// length per track in its headers; its muxers write a "DURATION" tag for
// each track instead (libavformat's, mkvmerge's "DURATION" with a language
// suffix as well), which libavformat leaves among the stream's tags.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace kovrane {

// Where the track of st ends by its "DURATION" tag, in seconds from the
// file's first timestamp (ctx's start), bounded by the file's own length; 0
// when ctx is no Matroska file, st has no such tag or the file no length.
double taggedTrackEnd(const AVFormatContext* ctx, const AVStream* st);

}  // namespace kovrane
