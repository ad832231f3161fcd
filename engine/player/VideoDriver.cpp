/*
 * Runs a drawing cycle on a canvas: BeginFrame copies the display rectangle and resets the canvas,
 * the drawing calls shift window coordinates to the canvas's origin, and EndFrame closes the
 * bracket and shows the picture if there is a window. A display rectangle must be set before the
 * first BeginFrame, and drawing outside a bracket fails. Errors are thrown inside the ENGINE_CALL
 * bodies, which name false as the value for a failed call.
 */
#include "VideoDriver.h"

#include <cmath>

#include "BoundaryCall.h"
#include "EngineError.h"

namespace lumeran {
namespace {

// A display rectangle larger than this (pixels) is refused rather than
// allocated.
constexpr int64_t kMaxDisplayPixels = int64_t(1) << 26;

[[noreturn]] void fail(int code, const std::string& reason) {
    throw enginecommon::EngineError(code, reason);
}

void requirePointer(const void* pointer) {
    if (pointer == nullptr) {
        fail(ERR_BAD_POINTER, "Bad pointer");
    }
}

// Edges fall on whole pixels (to the nearest).
int edge(float value) {
    // NaN and infinities become 0. The clamp keeps the value, and the difference of two edges (at
    // most 20000000), within an int. Halves round away from zero: 10.5 gives 11, -10.5 gives -11.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::fmax(-1e7f, std::fmin(1e7f, value))));
}

}  // namespace

VideoDriver::VideoDriver(const AVBased::VideoDriverDesc& desc) {
    if (desc.pixelFormat != AVBased::PIXEL_FORMAT_RGB32) {
        fail(ERR_BAD_PARAM, "A video driver draws 32-bit pixels (format 30), not format " +
                                std::to_string(desc.pixelFormat));
    }
    if (desc.driverType != AVBased::VIDEO_DRIVER_DEFAULT) {
        fail(ERR_BAD_PARAM, "Unknown video driver type " + std::to_string(desc.driverType));
    }
    // The description is checked before any X connection is made. Without a window window_ stays
    // empty and EndFrame only closes the bracket.
    if (desc.window != 0) {
        window_ = std::make_unique<X11Target>(desc.window);
    }
}

// The object must come from new, and no call may follow this one.
void VideoDriver::Release() {
    delete this;
}

void VideoDriver::SetDisplayRect(const AVBased::RectF* rect) {
    ENGINE_CALL(false, [&] {
        requirePointer(rect);
        std::lock_guard<std::mutex> lock(rectMutex_);
        displayRect_ = *rect;
        hasDisplayRect_ = true;
        return true;
    });
}

bool VideoDriver::BeginFrame() {
    return ENGINE_CALL(false, [&] {
        {
            std::lock_guard<std::mutex> lock(rectMutex_);
            if (!hasDisplayRect_) {
                fail(ERR_BAD_STATE, "No display rectangle was set");
            }
            bracketRect_ = displayRect_;
        }
        // The size is the distance between rounded edges, not a rounded distance: 0.4 to 10.6
        // covers pixels 0 to 11, so 11 wide, although 10.2 would round to 10.
        const int width = edge(bracketRect_.right) - edge(bracketRect_.left);
        const int height = edge(bracketRect_.bottom) - edge(bracketRect_.top);
        // Multiplied in 64 bits, because two large sides would overflow an int. 8192 by 8192 is
        // exactly the limit and still passes.
        if (static_cast<int64_t>(width) * height > kMaxDisplayPixels) {
            fail(ERR_BAD_PARAM, "The display rectangle is too large");
        }
        // A fresh opaque black picture each time: what nothing covers is black.
        canvas_.reset(width, height);
        // Set last, so a BeginFrame that fails does not open a bracket.
        inBracket_ = true;
        return true;
    });
}

void VideoDriver::requireBracket() const {
    if (!inBracket_) {
        fail(ERR_BAD_STATE, "Drawing outside BeginFrame ... EndFrame");
    }
}

// Both edges are rounded before the subtraction, so rectangles that share an edge in the window
// share it on the canvas too. With the origin at 100.4 and a left edge at 150.6 this gives 151 -
// 100 = 51.
PixelRect VideoDriver::toCanvas(const AVBased::RectF& rect) const {
    const int originX = edge(bracketRect_.left);
    const int originY = edge(bracketRect_.top);
    PixelRect r;
    r.left = edge(rect.left) - originX;
    r.top = edge(rect.top) - originY;
    r.right = edge(rect.right) - originX;
    r.bottom = edge(rect.bottom) - originY;
    return r;
}

bool VideoDriver::FillRect(const AVBased::RectF* rect, const AVBased::ColorRGBA* color) {
    return ENGINE_CALL(false, [&] {
        requirePointer(rect);
        requirePointer(color);
        requireBracket();
        canvas_.fill(toCanvas(*rect), *color);
        return true;
    });
}

// reserved is not used. The frame is drawn at once, within this call.
bool VideoDriver::DrawFrame(AVBased::IRawVideoFrame* frame, int reserved,
                            const AVBased::RectF* target) {
    return ENGINE_CALL(false, [&] {
        requirePointer(frame);
        requirePointer(target);
        requireBracket();
        if (!canvas_.drawFrame(frame, toCanvas(*target))) {
            fail(ERR_BAD_PARAM, "The target rectangle lies outside the display rectangle");
        }
        return true;
    });
}

bool VideoDriver::EndFrame() {
    return ENGINE_CALL(false, [&] {
        requireBracket();
        // Closed before showing, so even after a refused picture the next drawing needs a new
        // BeginFrame. The canvas keeps its pixels for canvas().
        inBracket_ = false;
        if (window_ && !window_->show(canvas_, edge(bracketRect_.left), edge(bracketRect_.top))) {
            fail(ERR_SYSTEM_CALL, "The X server refused the picture");
        }
        return true;
    });
}

bool VideoDriver::DrawLine(const AVBased::PointF* from, const AVBased::PointF* to,
                           const AVBased::ColorRGBA* color, uint16_t dashPattern, uint16_t width) {
    return ENGINE_CALL(false, [&] {
        requirePointer(from);
        requirePointer(to);
        requirePointer(color);
        requireBracket();
        // Only the origin is rounded here; the end points keep their fractions, unlike the corners
        // of a rectangle. A point at 10.25 with the origin at 4 lands on 6.25.
        const double originX = edge(bracketRect_.left);
        const double originY = edge(bracketRect_.top);
        canvas_.line(from->x - originX, from->y - originY, to->x - originX, to->y - originY, *color,
                     dashPattern, width);
        return true;
    });
}

}  // namespace lumeran
