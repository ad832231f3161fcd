// Draws a layer's picture (RgbaPicture, straight alpha) over a video
// picture, in the video picture's own pixel format: 8-bit planar YUV and
// grey formats of any chroma subsampling (with or without an alpha plane)
// and 8-bit packed RGB formats of three or four bytes a pixel. A picture
// of another format is refused (CanBlendOnto); callers convert first.
//
// YUV pictures get the layer in the colours of their own matrix and range
// (BT.601 when they do not say); subsampled chroma takes the layer's colour
// weighted by its alpha over each sample's pixels, as if the layer had
// been drawn on the full picture and subsampled after. One thread at a
// time per blender.
#pragma once

#include <cstdint>
#include <vector>

#include "AvHandles.h"
#include "RgbaPicture.h"

namespace enginecomposite {

// A video picture to draw on: planes in FFmpeg's order for avFormat
// (AVPixelFormat), pointers at the top line.
struct TargetPicture {
    int avFormat = -1;
    int width = 0;
    int height = 0;
    uint8_t* data[4] = {};
    int linesize[4] = {};
    int colorSpace = AVCOL_SPC_UNSPECIFIED;  // AVColorSpace
    int colorRange = AVCOL_RANGE_UNSPECIFIED;  // AVColorRange
};

// The target over an FFmpeg frame's planes and colour description.
TargetPicture TargetOf(AVFrame& frame);

bool CanBlendOnto(int avFormat);
// Every format CanBlendOnto accepts, ended by AV_PIX_FMT_NONE.
const std::vector<AVPixelFormat>& BlendFormats();

class PictureBlender {
public:
    // Draws picture with its left top corner at (x, y) of target (either
    // may lie outside; only the overlap is drawn), its alpha scaled by
    // opacity (0 transparent to 255 as it is). version names the picture's
    // content: the blender keeps the picture converted to the target's
    // colours while version, format and colours stay. Throws
    // enginecommon::EngineError ERR_BAD_PARAM for a format CanBlendOnto
    // refuses.
    void blend(const TargetPicture& target, const RgbaPicture& picture, uint64_t version, int x,
               int y, int opacity);

private:
    struct Prepared {
        bool valid = false;
        uint64_t version = 0;
        int colorSpace = -1;
        int fullRange = -1;
        int opacity = -1;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> planes[4];  // Y, U, V, A at full size
    };

    void prepareYuv(const RgbaPicture& picture, uint64_t version, int colorSpace, bool fullRange,
                    int opacity);

    Prepared prepared_;
    enginecommon::SwsContextPtr sws_;
};

}  // namespace enginecomposite
