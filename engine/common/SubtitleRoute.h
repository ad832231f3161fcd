// How a subtitle stream reaches an output container: as it is where the
// container holds its codec, else converted into a text format the
// container holds (text subtitles only), else not at all. The one rule for
// the converter and for the program's question whether a chosen subtitle
// can go into a profile's output.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace enginecommon {

struct SubtitleRoute {
    enum Kind { None, Copy, Convert };
    Kind kind = None;
    std::string encoder;  // Convert: the FFmpeg encoder of the container's text format
};

// The route of subtitles of codec into container. Thread-safe, never throws
// (except std::bad_alloc).
SubtitleRoute SubtitleRouteInto(const AVOutputFormat* container, AVCodecID codec);

}  // namespace enginecommon
