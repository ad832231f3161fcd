// A picture of a watermark layer: width x height pixels of four bytes red,
// green, blue and alpha (straight, not premultiplied), rows packed without
// padding. Plain value; copy freely.
#pragma once

#include <cstdint>
#include <vector>

namespace enginecomposite {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // height rows of width * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width * 4; }
    uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width * 4; }
};

}  // namespace enginecomposite
