#include "TestPictures.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The colour rows end with: a pitch not honoured shows it.
constexpr unsigned char kPadding = 0xAB;

struct Yuv {
    int y, u, v;
};

// BT.601 limited range.
Yuv toYuv(const QColor& c) {
    const double r = c.red(), g = c.green(), b = c.blue();
    return {static_cast<int>(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5),
            static_cast<int>(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5),
            static_cast<int>(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5)};
}

}  // namespace

QColor quadrantColor(int x, int y, int width, int height) {
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom) {
        return right ? QColor(0, 255, 0) : QColor(255, 0, 0);
    }
    return right ? QColor(255, 255, 255) : QColor(0, 0, 255);
}

QColor gradientColor(int x, int y, int width, int height) {
    return QColor(x * 255 / std::max(width - 1, 1), y * 255 / std::max(height - 1, 1), 128);
}

TestFrame makeFrame(int width, int height, int pitch, bool topDown,
                    const std::function<QColor(int, int, int, int)>& colourOf) {
    TestFrame made;
    made.memory.assign(static_cast<size_t>(pitch) * height, kPadding);
    for (int line = 0; line < height; ++line) {
        // A bottom-up frame holds the bottom row first.
        const int y = topDown ? line : height - 1 - line;
        unsigned char* row = made.memory.data() + static_cast<size_t>(line) * pitch;
        for (int x = 0; x < width; ++x) {
            const QColor c = colourOf(x, y, width, height);
            row[4 * x] = static_cast<unsigned char>(c.blue());
            row[4 * x + 1] = static_cast<unsigned char>(c.green());
            row[4 * x + 2] = static_cast<unsigned char>(c.red());
            row[4 * x + 3] = 0xFF;
        }
    }
    made.frame = std::make_unique<AVBased::CRawVideoFrame>(false, AVBased::PIXEL_FORMAT_RGB32,
                                                           width, height, topDown);
    AVBased::VideoPlaneDesc* plane = made.frame->GetPlaneDesc(0);
    plane->data = made.memory.data();
    plane->pitch = pitch;
    return made;
}

TestFrame makeQuadrantFrame(int width, int height, int pitch, bool topDown) {
    return makeFrame(width, height, pitch, topDown, quadrantColor);
}

TestFrame makeQuadrantYuvFrame(int width, int height, int pitch) {
    TestFrame made;
    const int chromaPitch = pitch / 2;
    const size_t lumaSize = static_cast<size_t>(pitch) * height;
    const size_t chromaSize = static_cast<size_t>(chromaPitch) * (height / 2);
    made.memory.assign(lumaSize + 2 * chromaSize, kPadding);
    unsigned char* luma = made.memory.data();
    unsigned char* u = luma + lumaSize;
    unsigned char* v = u + chromaSize;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            luma[static_cast<size_t>(y) * pitch + x] =
                static_cast<unsigned char>(toYuv(quadrantColor(x, y, width, height)).y);
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            const Yuv c = toYuv(quadrantColor(2 * x, 2 * y, width, height));
            u[static_cast<size_t>(y) * chromaPitch + x] = static_cast<unsigned char>(c.u);
            v[static_cast<size_t>(y) * chromaPitch + x] = static_cast<unsigned char>(c.v);
        }
    }
    made.frame = std::make_unique<AVBased::CRawVideoFrame>(false, AVBased::PIXEL_FORMAT_YUV420P,
                                                           width, height, true);
    unsigned char* planes[3] = {luma, u, v};
    const int pitches[3] = {pitch, chromaPitch, chromaPitch};
    for (int i = 0; i < 3; ++i) {
        AVBased::VideoPlaneDesc* plane = made.frame->GetPlaneDesc(i);
        plane->data = planes[i];
        plane->pitch = pitches[i];
    }
    return made;
}

bool near(const QColor& c, const QColor& expected, int tolerance) {
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

AVBased::RectF rectOf(float left, float top, float right, float bottom) {
    AVBased::RectF rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}
