// A frame's picture as FFmpeg's calls take it: planes in FFmpeg's order, each
// pointer at the top line of the picture (negative line sizes for frames
// stored bottom-up), and a size every plane really holds.
#pragma once

#include <cstdint>

#include "AVBased/rawframe.h"
#include "PixelFormatMap.h"
#include "VideoFrame.h"

namespace medabri {

struct PictureRef {
    const PixelFormatInfo* format = nullptr;
    int width = 0;
    int height = 0;
    uint8_t* data[MAX_PLANES] = {};
    int linesize[MAX_PLANES] = {};
};

// The visible picture of frame (its size after cuts). A size whose last
// chroma column or line the frame's planes do not hold (odd sizes of 4:2:x
// frames whose chroma planes were rounded down) is taken down to the nearest
// size they do hold. Throws ImageFailure: ERR_BAD_POINTER for a null frame or
// plane, ERR_BAD_PARAM for a format without FFmpeg layout, an empty size or
// planes too small for the picture.
PictureRef readPicture(AVBased::IRawVideoFrame* frame);

// The whole picture of a frame of this library (cuts ignored). Throws
// ImageFailure ERR_BAD_PARAM for a format without FFmpeg layout.
PictureRef pictureOf(enginecommon::VideoFrame& frame);

// Copies the picture from source into target, line by line: both have the
// same format; the smaller width and height are copied.
void copyPicture(const PictureRef& target, const PictureRef& source);

}  // namespace medabri
