// The video driver of CreateVideoDriver (AVBased/videodriver.h): draws each
// picture into a canvas of the display rectangle's size and, at EndFrame,
// shows it in the native X11 window it was made for (X11Target.h). Made
// for window 0 it draws offscreen: the canvas is the target and nothing is
// shown.
//
// Coordinates are the window's pixels; the canvas covers the display
// rectangle. SetDisplayRect may come from any thread: the new rectangle is
// kept under a lock and takes effect at the next BeginFrame, so a picture
// is drawn and shown with one rectangle throughout. The drawing calls of a
// bracket (BeginFrame ... EndFrame) come from one thread.
#pragma once

#include <memory>
#include <mutex>

#include "AVBased/videodriver.h"
#include "Canvas.h"
#include "X11Target.h"

namespace lumeran {

class VideoDriver final : public AVBased::IVideoDriver {
public:
    // Throws EngineError: ERR_BAD_PARAM for a pixel format other than 30 or
    // an unknown driver type; X11Target's failures for a window.
    explicit VideoDriver(const AVBased::VideoDriverDesc& desc);

    void Release() override;
    void SetDisplayRect(const AVBased::RectF* rect) override;
    bool BeginFrame() override;
    bool FillRect(const AVBased::RectF* rect, const AVBased::ColorRGBA* color) override;
    bool DrawFrame(AVBased::IRawVideoFrame* frame, int reserved,
                   const AVBased::RectF* target) override;
    bool EndFrame() override;
    bool DrawLine(const AVBased::PointF* from, const AVBased::PointF* to,
                  const AVBased::ColorRGBA* color, uint16_t dashPattern, uint16_t width) override;

    // The canvas of the last bracket (for the offscreen target's readers).
    const Canvas& canvas() const { return canvas_; }

private:
    // Throws ERR_BAD_STATE outside a bracket.
    void requireBracket() const;
    // A rectangle of the window in canvas pixels.
    PixelRect toCanvas(const AVBased::RectF& rect) const;

    std::unique_ptr<X11Target> window_;
    std::mutex rectMutex_;
    AVBased::RectF displayRect_;   // under rectMutex_
    bool hasDisplayRect_ = false;  // under rectMutex_
    // The bracket's own, taken at BeginFrame.
    AVBased::RectF bracketRect_;
    bool inBracket_ = false;
    Canvas canvas_;
};

}  // namespace lumeran
