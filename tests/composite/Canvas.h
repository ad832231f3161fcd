// Pictures for the compositor tests: a frame of any FFmpeg pixel format
// filled with one colour, its colours read back as RGB (through swscale,
// BT.601, the range of the format), and layer pictures of one colour.
#pragma once

#include <cstdint>
#include <string>

#include "AvHandles.h"
#include "PictureBlend.h"
#include "RgbaPicture.h"

struct Rgb {
    int r = 0, g = 0, b = 0;
};

bool near(const Rgb& a, const Rgb& b, int tolerance);
std::string text(const Rgb& c);

class Canvas {
public:
    Canvas(AVPixelFormat format, int width, int height, Rgb fill);

    enginecomposite::TargetPicture target();
    Rgb at(int x, int y) const;
    // Pixels whose colour differs from other's by more than tolerance.
    bool differsAt(const Canvas& other, int x, int y, int tolerance) const;
    int width() const { return frame_->width; }
    int height() const { return frame_->height; }

private:
    void toRgb() const;

    enginecommon::FramePtr frame_;
    mutable std::vector<uint8_t> rgb_;
};

// A width x height picture of one colour and alpha.
enginecomposite::RgbaPicture solidPicture(int width, int height, Rgb color, int alpha = 255);
