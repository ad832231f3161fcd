// Placing a demuxer at the beginning of its file.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace enginecommon {

// Places reading at the beginning of input. A transport or program stream
// is placed at its first byte: a seek by time to its start time lands after
// the first key picture, whose decoding time lies before the start time
// when pictures are reordered. Other formats are sought to their start
// time. FFmpeg's result (negative on failure).
int SeekToBeginning(AVFormatContext* input);

}  // namespace enginecommon
