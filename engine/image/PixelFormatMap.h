// The AVBased pixel-format numbers against FFmpeg's pixel formats, and the
// plane geometry of a picture of a given size.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace medabri {

constexpr int MAX_PLANES = 4;

struct PixelFormatInfo {
    int format;        // AVBased::PixelFormat
    AVPixelFormat av;  // FFmpeg's layout of the same planes
    // The frame's planes 1 and 2 hold V then U (FFmpeg's order is U, V).
    bool swapChroma;
    // YUV with the full 0..255 range (FFmpeg's deprecated "J" formats).
    bool fullRange;
};

// Null for a format FFmpeg cannot describe (PAL8 and unknown numbers).
const PixelFormatInfo* findPixelFormat(int format);

// The FFmpeg plane that holds the frame's plane.
int avPlaneOf(const PixelFormatInfo& format, int plane);

// Bytes and lines of each plane of a width x height picture, in the frame's
// plane order (either table may be null to check the size alone); returns
// the plane count, or -1 for a size FFmpeg refuses.
int planeGeometry(const PixelFormatInfo& format, int width, int height, int lineBytes[MAX_PLANES],
                  int lines[MAX_PLANES]);

// The horizontal and vertical step (in pixels) that a picture's left and top
// edges must keep so that every plane starts on a whole sample group: 2 for
// the chroma of 4:2:x, 8 for one-bit formats, 1 otherwise.
int horizontalGrain(const PixelFormatInfo& format);
int verticalGrain(const PixelFormatInfo& format);

}  // namespace medabri
