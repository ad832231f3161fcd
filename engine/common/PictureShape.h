// How a video stream's pictures are meant to be seen: the flip and turn its
// display matrix asks for and the shape of its pixels. Every reader of
// pictures (the converter's filter graphs, the AV manager's sources and
// their descriptions) brings them upright the way the ffmpeg command line
// does by default (a quarter turn with transpose, a half turn with hflip
// and vflip, a mirror with hflip) and describes them upright, so that
// sizes, crops and watermark places are those of the upright picture
// everywhere. Pure functions; any thread.
#pragma once

#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVStream;

namespace enginecommon {

// What brings stored pictures upright: mirrored left to right first when
// mirror is set, then turned clockwise by degrees (0, 90, 180 or 270).
// These are the eight ways a display matrix can flip and turn a picture by
// quarters; a matrix whose determinant is negative mirrors.
struct PictureTurn {
    int degrees = 0;
    bool mirror = false;

    bool none() const { return degrees == 0 && !mirror; }
    // Whether the turn swaps width and height.
    bool swapsSize() const { return degrees == 90 || degrees == 270; }
};

struct PictureShape {
    PictureTurn turn;
    // The upright picture: its size and the shape of its pixels (width to
    // height; 0/1 when the source does not say, which counts as square).
    int width = 0;
    int height = 0;
    AVRational pixelAspect{0, 1};
};

// The flip and turn the stream's display matrix asks for, the turn to the
// nearest quarter (angles more than a degree off a quarter are left alone,
// as no turn; a mirror is kept); none for a stream without one.
PictureTurn StreamTurn(const AVStream* stream);

// The shape of the stream's pictures; input may be null (the pixel shape
// is then the stream's or its codec's own).
PictureShape StreamShape(const AVFormatContext* input, const AVStream* stream);

// The libavfilter chain that brings pictures upright by turn; "" for none.
std::string TurnFilter(const PictureTurn& turn);

// The pixel shape of a picture after a turn (a quarter turn makes wide
// pixels tall).
AVRational TurnedPixelAspect(AVRational pixelAspect, const PictureTurn& turn);

}  // namespace enginecommon
