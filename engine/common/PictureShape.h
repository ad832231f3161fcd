// How a video stream's pictures are meant to be seen: the turn its display
// matrix asks for and the shape of its pixels. Every reader of pictures
// (the converter's filter graphs, the AV manager's sources and their
// descriptions) turns them upright the way the ffmpeg command line does by
// default (a quarter turn with transpose, a half turn with hflip and vflip)
// and describes them upright, so that sizes, crops and watermark places
// are those of the upright picture everywhere. Pure functions; any thread.
#pragma once

#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVStream;

namespace enginecommon {

struct PictureShape {
    // Clockwise degrees that bring the stored pictures upright: 0, 90, 180
    // or 270.
    int turn = 0;
    // The upright picture: its size and the shape of its pixels (width to
    // height; 0/1 when the source does not say, which counts as square).
    int width = 0;
    int height = 0;
    AVRational pixelAspect{0, 1};
};

// The turn the stream's display matrix asks for, to the nearest quarter
// (angles more than a degree off a quarter are left alone, as 0); 0 for a
// stream without one.
int StreamTurn(const AVStream* stream);

// The shape of the stream's pictures; input may be null (the pixel shape
// is then the stream's or its codec's own).
PictureShape StreamShape(const AVFormatContext* input, const AVStream* stream);

// The libavfilter chain that turns pictures clockwise by turn degrees; ""
// for 0 and for anything that is not a quarter turn.
std::string TurnFilter(int turn);

// Whether the turn swaps width and height.
inline bool TurnSwapsSize(int turn) {
    return turn == 90 || turn == 270;
}

// The pixel shape of a picture after a turn (a quarter turn makes wide
// pixels tall).
AVRational TurnedPixelAspect(AVRational pixelAspect, int turn);

}  // namespace enginecommon
