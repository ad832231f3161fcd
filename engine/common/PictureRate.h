// The rate at which a video stream's pictures are shown, as its headers and
// its timestamps tell it together.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

namespace enginecommon {

// The stream's average rate (the rate its header declares), else the rate
// libavformat measured from its first timestamps (r_frame_rate); {0, 1}
// when neither is known. An AVI's header counts a chunk per tick of its
// rate, empty chunks (a picture shown on) included: the ffmpeg command
// line's stream copy of reordered H.264 into AVI declares its time base,
// twice the pictures' rate, and leaves every other chunk empty. So an AVI
// stream whose pictures come at most at two thirds of its header's rate
// has the measured rate. Elsewhere the measured rate is only the first
// pictures' (a clip whose rate changes) and the average stands.
AVRational pictureRate(const AVFormatContext* input, const AVStream* stream);

}  // namespace enginecommon
