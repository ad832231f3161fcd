/*
 * Paints into one block of 32-bit pixels stored as blue, green, red and alpha bytes. reset sets
 * the size and clears to black, fill and line mix colours into what is there, and drawFrame scales
 * a video frame over it, so later calls cover earlier ones. Each drawing path leaves alpha at 255,
 * which keeps the canvas opaque. The pixels, the scaler and the scratch buffer are reused between
 * calls without a lock, so calls must not overlap.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngineError.h"

extern "C" {
#include <libavutil/pixdesc.h>
}
#include "PictureView.h"
#include "TarvoErrors.h"

namespace lumeran {
namespace {

// Scaled frames larger than this (pixels) are refused rather than
// allocated.
constexpr int64_t kMaxScaledPixels = int64_t(1) << 26;

// A rectangle wholly outside collapses to zero size: columns 120 to 150 on a canvas 100 wide
// become 100 to 100. std::clamp needs width and height not to be negative, which reset ensures.
PixelRect clip(const PixelRect& rect, int width, int height) {
    PixelRect r;
    r.left = std::clamp(rect.left, 0, width);
    r.top = std::clamp(rect.top, 0, height);
    r.right = std::clamp(rect.right, 0, width);
    r.bottom = std::clamp(rect.bottom, 0, height);
    return r;
}

}  // namespace

void Canvas::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // resize keeps old pixels, so the fill below has to write every one. The cast before the
    // product keeps it out of int range limits.
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    static const uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};
    uint32_t black = 0;
    // Copying the bytes gives a word with the right memory order on any machine, so whole pixels
    // can be filled at once.
    std::memcpy(&black, kOpaqueBlack, 4);
    auto* pixel = reinterpret_cast<uint32_t*>(pixels_.data());
    std::fill(pixel, pixel + static_cast<size_t>(width_) * height_, black);
}

// The caller must have checked that x and y lie on the canvas, as nothing is tested here.
void Canvas::blend(int x, int y, const AVBased::ColorRGBA& colour) {
    uint8_t* p = pixels_.data() + static_cast<size_t>(y) * pitch() + static_cast<size_t>(x) * 4;
    const int a = colour.alpha;
    const uint8_t source[3] = {colour.blue, colour.green, colour.red};
    for (int i = 0; i < 3; ++i) {
        // Adding 127 rounds to the nearest value. Source 200 with alpha 128 over 100 gives (25600
        // + 12700 + 127) / 255 = 150. The sum never exceeds 65152, so the result fits a byte.
        p[i] = static_cast<uint8_t>((source[i] * a + p[i] * (255 - a) + 127) / 255);
    }
    p[3] = 255;
}

void Canvas::fill(const PixelRect& rect, const AVBased::ColorRGBA& colour) {
    const PixelRect r = clip(rect, width_, height_);
    if (r.empty() || colour.alpha == 0) {
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        // At alpha 255 blend would give exactly the source colour, so writing it directly only
        // saves the arithmetic.
        if (colour.alpha == 255) {
            uint8_t* p =
                pixels_.data() + static_cast<size_t>(y) * pitch() + static_cast<size_t>(r.left) * 4;
            for (int x = r.left; x < r.right; ++x, p += 4) {
                p[0] = colour.blue;
                p[1] = colour.green;
                p[2] = colour.red;
                p[3] = 255;
            }
        } else {
            for (int x = r.left; x < r.right; ++x) {
                blend(x, y, colour);
            }
        }
    }
}

// Walks the longer axis one pixel per step and rounds the other axis. No pixel is visited twice,
// so a translucent line has an even tone. Both end points are drawn if the pattern allows it.
void Canvas::line(double fromX, double fromY, double toX, double toY,
                  const AVBased::ColorRGBA& colour, uint16_t pattern, int width) {
    if (colour.alpha == 0 || width <= 0 || pattern == 0) {
        return;
    }
    if (!std::isfinite(fromX) || !std::isfinite(fromY) || !std::isfinite(toX) ||
        !std::isfinite(toY)) {
        return;
    }
    // floor sends -0.5 to pixel -1, where truncation would pull it onto the canvas. The clamp
    // keeps the values and their differences within a 32-bit long; NaN has to be rejected before
    // this.
    const auto pixel = [](double v) { return std::lround(std::floor(std::clamp(v, -1e7, 1e7))); };
    const long x0 = pixel(fromX);
    const long y0 = pixel(fromY);
    const long x1 = pixel(toX);
    const long y1 = pixel(toY);
    const long dx = std::labs(x1 - x0);
    const long dy = std::labs(y1 - y0);
    const long steps = std::max(dx, dy);
    // Pixels across the line lie along the minor axis, centred on it.
    const bool acrossIsY = dx >= dy;
    // An even width puts its extra pixel on the positive side: width 4 gives offsets -1 to 2,
    // width 3 gives -1 to 1.
    const int before = (width - 1) / 2;
    // Only the stretch of the line that can touch the canvas is walked (the
    // pattern keeps its phase from the line's start).
    double enter = 0.0;
    double leave = 1.0;
    // Widens the canvas by the line width, so a thick line whose centre runs just outside still
    // shows its edge.
    const double margin = width;
    const double starts[2] = {static_cast<double>(x0), static_cast<double>(y0)};
    const double spans[2] = {static_cast<double>(x1 - x0), static_cast<double>(y1 - y0)};
    const double limits[2] = {static_cast<double>(width_), static_cast<double>(height_)};
    for (int axis = 0; axis < 2; ++axis) {
        const double low = -margin - starts[axis];
        const double high = limits[axis] + margin - starts[axis];
        // A line parallel to this axis's border cannot be divided by its span: it is either
        // outside throughout or not limited by this axis.
        if (spans[axis] == 0.0) {
            if (low > 0.0 || high < 0.0) {
                return;
            }
            continue;
        }
        double a = low / spans[axis];
        double b = high / spans[axis];
        if (a > b) {
            std::swap(a, b);
        }
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    if (enter > leave) {
        return;
    }
    // enter and leave are fractions of the line. From x = -1000 to 1000 on a canvas 100 wide with
    // width 1, they are 0.4995 and 0.5505, so about 100 of the 2000 steps are walked. Rounding
    // outwards may add steps off the canvas, which the test before blend drops.
    const long first = static_cast<long>(std::floor(enter * steps));
    const long last = static_cast<long>(std::ceil(leave * steps));
    for (long i = first; i <= last; ++i) {
        // Bit 0 belongs to the first step, so 0x00FF draws 8 steps and then skips 8. i counts from
        // the line's real start, so clipping does not shift the dashes.
        if (((pattern >> (i % 16)) & 1) == 0) {
            continue;
        }
        const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        const long x = x0 + std::lround((x1 - x0) * t);
        const long y = y0 + std::lround((y1 - y0) * t);
        for (int k = -before; k < width - before; ++k) {
            const long px = acrossIsY ? x : x + k;
            const long py = acrossIsY ? y + k : y;
            if (px >= 0 && py >= 0 && px < width_ && py < height_) {
                blend(static_cast<int>(px), static_cast<int>(py), colour);
            }
        }
    }
}

// The frame is read before the target is tested, so an unusable frame throws even when nothing
// would be visible. False means nothing was drawn.
bool Canvas::drawFrame(AVBased::IRawVideoFrame* frame, const PixelRect& target) {
    const enginecommon::PictureView view = enginecommon::ViewPicture(frame);
    const PixelRect visible = clip(target, width_, height_);
    if (target.empty() || visible.empty()) {
        return false;
    }
    // Checks the full target, not just its visible part, because the whole of it is scaled. A
    // target of 8192 x 8192 is exactly the limit and passes.
    if (static_cast<int64_t>(target.width()) * target.height() > kMaxScaledPixels) {
        throw enginecommon::EngineError(ERR_BAD_PARAM, "The target rectangle is too large");
    }
    // sws_getCachedContext either returns the old context or frees it and makes a new one. scaler_
    // must therefore give it up first, or it would be freed twice.
    scaler_.reset(sws_getCachedContext(
        scaler_.release(), view.width, view.height, static_cast<AVPixelFormat>(view.avFormat),
        target.width(), target.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) {
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT,
            "Pictures of pixel format " + std::to_string(view.pixelFormat) + " cannot be drawn");
    }
    // swscale may write up to the end of each destination line (its plain
    // copy goes by the line pitches, not the width): only a target that is
    // whole lines of the canvas is drawn in place.
    const bool whole = target.left == 0 && target.right == width_ && visible.top == target.top &&
                       visible.bottom == target.bottom;
    uint8_t* destination = nullptr;
    int destinationPitch = 0;
    if (whole) {
        destination = pixels_.data() + static_cast<size_t>(target.top) * pitch() +
                      static_cast<size_t>(target.left) * 4;
        destinationPitch = pitch();
    } else {
        // Holds the complete target, including parts beyond the canvas, so the visible piece can
        // be cut out afterwards.
        destinationPitch = target.width() * 4;
        scratch_.resize(static_cast<size_t>(destinationPitch) * target.height());
        destination = scratch_.data();
    }
    uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int pitches[4] = {destinationPitch, 0, 0, 0};
    sws_scale(scaler_.get(), view.data, view.linesize, 0, view.height, planes, pitches);
    if (!whole) {
        const size_t bytes = static_cast<size_t>(visible.width()) * 4;
        for (int y = visible.top; y < visible.bottom; ++y) {
            // Skips what lies off the canvas: with target.left at -20, visible.left is 0 and each
            // row starts 80 bytes in.
            const uint8_t* from = scratch_.data() +
                                  static_cast<size_t>(y - target.top) * destinationPitch +
                                  static_cast<size_t>(visible.left - target.left) * 4;
            std::memcpy(pixels_.data() + static_cast<size_t>(y) * pitch() +
                            static_cast<size_t>(visible.left) * 4,
                        from, bytes);
        }
    }
    // The frame's own alpha (if it has any) is not the window's.
    const AVPixFmtDescriptor* described =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(view.avFormat));
    // swscale writes opaque alpha for sources without any, so only formats with an alpha channel
    // need the pass below. The colours are not blended by that alpha.
    if (described == nullptr || (described->flags & AV_PIX_FMT_FLAG_ALPHA) == 0) {
        return true;
    }
    for (int y = visible.top; y < visible.bottom; ++y) {
        uint8_t* p = pixels_.data() + static_cast<size_t>(y) * pitch() +
                     static_cast<size_t>(visible.left) * 4 + 3;
        for (int x = visible.left; x < visible.right; ++x, p += 4) {
            *p = 255;
        }
    }
    return true;
}

}  // namespace lumeran
