// The picture a video driver composes: 32-bit pixels (bytes blue, green,
// red, alpha; pixel format 30), drawn with filled rectangles (blended by
// their alpha), dashed lines and scaled frames. Coordinates are canvas
// pixels; everything is clipped to the canvas.
//
// Used by one thread at a time (the driver's drawing bracket).
#pragma once

#include <cstdint>
#include <vector>

#include "AVBased/rawframe.h"
#include "AVBased/videodriver.h"
#include "AvHandles.h"

namespace lumeran {

// A rectangle of whole pixels, right and bottom excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

class Canvas {
public:
    // A canvas of this size, opaque black. Sizes below 0 count as 0.
    void reset(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return width_ * 4; }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint8_t* pixels() { return pixels_.data(); }

    void fill(const PixelRect& rect, const AVBased::ColorRGBA& colour);
    // A line from one pixel centre to another, both ends drawn. pattern: one
    // bit per pixel along the line, lowest bit first, repeating every 16;
    // width: pixels across the line.
    void line(double fromX, double fromY, double toX, double toY, const AVBased::ColorRGBA& colour,
              uint16_t pattern, int width);
    // frame scaled into target (which may reach past the canvas). Throws
    // EngineError for a frame that cannot be read (ViewPicture's reasons)
    // or scaled; false when nothing of target lies on the canvas.
    bool drawFrame(AVBased::IRawVideoFrame* frame, const PixelRect& target);

private:
    void blend(int x, int y, const AVBased::ColorRGBA& colour);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    enginecommon::SwsContextPtr scaler_;
    std::vector<uint8_t> scratch_;  // scaled frames that reach past the canvas
};

}  // namespace lumeran
