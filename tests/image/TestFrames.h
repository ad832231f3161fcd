// Frames over memory the test keeps, for feeding the image library.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "avbase_crawvideoframe.h"

namespace ImageTest {

struct Bgra {
    uint8_t b, g, r, a;
};

// A frame of any layout with one zeroed buffer per plane (pitch = line bytes
// plus padding).
class OwnedFrame {
public:
    OwnedFrame(int format, int width, int height, bool topDown, int padding = 0);
    AVBased::CRawVideoFrame& frame() { return *frame_; }
    AVBased::CRawVideoFrame* operator->() { return frame_.get(); }
    // Byte of plane at (x byte, picture line y), whatever the line order.
    uint8_t& at(int plane, int x, int y);
    std::vector<uint8_t>& buffer(int plane) { return buffers_[plane]; }

private:
    std::unique_ptr<AVBased::CRawVideoFrame> frame_;
    std::vector<std::vector<uint8_t>> buffers_;
};

// The pixel at picture position (x, y) of any 32-bit RGB frame.
Bgra pixelAt(AVBased::IRawVideoFrame* frame, int x, int y);
void setPixel(OwnedFrame& frame, int x, int y, Bgra colour);

// Eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue,
// black), each width / 8 pixels wide.
const std::vector<Bgra>& colourBars();
void paintBars(OwnedFrame& frame);

}  // namespace ImageTest
