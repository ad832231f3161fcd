// Small pictures of known pixels for the player widget tests: 32-bit frames
// (bytes blue, green, red, alpha) with padded rows, in four coloured
// quadrants, and the same picture in 4:2:0 planes; and the rectangles
// drivers take.
#pragma once

#include <QColor>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "AVBased/videodriver.h"
#include "avbase_crawvideoframe.h"

// The colour of the quadrant a pixel lies in: red top left, green top
// right, blue bottom left, white bottom right.
QColor quadrantColor(int x, int y, int width, int height);
// A gradient whose red tells the column (0 at the left, 255 at the right),
// whose green tells the row (0 at the top, 255 at the bottom); blue 128.
QColor gradientColor(int x, int y, int width, int height);

// A frame describing memory it keeps: format 30 rows of pitch bytes (the
// padding filled with a colour that is in no quadrant), top-down or not.
struct TestFrame {
    std::vector<unsigned char> memory;
    std::unique_ptr<AVBased::CRawVideoFrame> frame;
};
TestFrame makeQuadrantFrame(int width, int height, int pitch, bool topDown);
// Any picture: colourOf(x, y, width, height) for every pixel.
TestFrame makeFrame(int width, int height, int pitch, bool topDown,
                    const std::function<QColor(int, int, int, int)>& colourOf);
// The quadrants as planar 4:2:0 (format 0), luma rows of pitch bytes.
TestFrame makeQuadrantYuvFrame(int width, int height, int pitch);

// Whether colour c is within tolerance of expected in every component.
bool near(const QColor& c, const QColor& expected, int tolerance);

// The rectangle of four edges.
AVBased::RectF rectOf(float left, float top, float right, float bottom);
