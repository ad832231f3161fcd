// What a Matroska file tells of its tracks' lengths. Matroska keeps no
// length per track in its headers; its muxers write a "DURATION" tag for
// each track instead, which libavformat leaves among the stream's tags, and
// each writer means its own by it: libavformat where the track ends, from
// the file's time zero; mkvmerge (and the other writers of mkvtoolnix's
// statistics tags, which name their writer in "_STATISTICS_WRITING_APP")
// how long the track lasts from its own first timestamp. A file remuxed by
// libavformat keeps another writer's statistics tags but writes its own
// DURATION; one remuxed by another writer may carry a DURATION of the file
// it came from, which tells nothing of this one.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "HeaderLength.h"

namespace kovrane {

// Where the track of st ends by its "DURATION" tag read as writer (the
// file's, matroskaWriter) means it, in seconds from the file's first
// timestamp (ctx's start), bounded by the file's own length; 0 when ctx is
// no Matroska file, st has no such tag, the file no length, or the tag is
// none its writer wrote.
double taggedTrackEnd(const AVFormatContext* ctx, const AVStream* st,
                      const MatroskaWriter& writer);

}  // namespace kovrane
