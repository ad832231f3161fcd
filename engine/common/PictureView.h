// A raw video frame's picture as FFmpeg's calls take it: planes in FFmpeg's
// order (FFmpegPixelFormatFor's format), each pointer at the picture's top
// line (negative line sizes for frames stored bottom-up), and a size every
// plane really holds. The memory stays the frame's.
#pragma once

#include <cstdint>

#include "AVBased/rawframe.h"
#include "PixelFormats.h"

namespace enginecommon {

struct PictureView {
    int pixelFormat = -1;  // AVBased::PixelFormat
    int avFormat = -1;     // AVPixelFormat
    int width = 0;
    int height = 0;
    uint8_t* data[kMaxPlanes] = {};
    int linesize[kMaxPlanes] = {};
};

// The visible picture of frame (its size after cuts). A size whose last
// chroma column or line the frame's planes do not hold (odd sizes of 4:2:x
// frames whose chroma planes were rounded down) is taken down to the
// nearest size they do hold. Throws EngineError: ERR_BAD_POINTER for a null
// frame or plane; ERR_BAD_PARAM for a format without FFmpeg layout
// ("Unsupported pixel format <n>"), an empty size, a pitch that is not
// positive, or planes too small for the picture.
PictureView ViewPicture(AVBased::IRawVideoFrame* frame);

// The horizontal and vertical step (in pixels) that a picture's edges keep
// so that every plane starts on a whole sample group: 2 for the chroma of
// 4:2:x, 8 for one-bit formats, 1 otherwise. avFormat: AVPixelFormat.
int HorizontalGrain(int avFormat);
int VerticalGrain(int avFormat);

}  // namespace enginecommon
