// Video output drivers of liblumeran.so (and the program's own Qt driver):
// the player's owner draws each picture through one, between BeginFrame and
// EndFrame.
//
// A driver is made by CreateVideoDriver (or by the program), owned by its
// maker and released with Release. SetDisplayRect may be called from another
// thread than the drawing calls; the driver serialises it with a drawing
// bracket. The drawing calls of one bracket come from one thread. Failures
// follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoRuntime.h"
#include "rawframe.h"

namespace AVBased {

// Pixels of the target window.
struct RectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

struct ColorRGBA {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

enum VideoDriverType : int {
    VIDEO_DRIVER_DEFAULT = 0,
};

class IVideoDriver {
public:
    // Dash patterns of DrawLine: one bit per pixel, repeating.
    static constexpr uint16_t LINE_SOLID = 0xFFFF;
    static constexpr uint16_t LINE_DASHED = 0x3333;

    virtual void Release() = 0;
    // The whole drawing area (the target widget's rectangle).
    virtual void SetDisplayRect(const RectF* rect) = 0;
    // Opens a picture; false when no display rectangle was set yet.
    virtual bool BeginFrame() = 0;
    virtual bool FillRect(const RectF* rect, const ColorRGBA* color) = 0;
    // Draws frame scaled into target; reserved is 0. The frame stays the
    // caller's. False when nothing was drawn.
    virtual bool DrawFrame(IRawVideoFrame* frame, int reserved, const RectF* target) = 0;
    // Closes the picture and shows it.
    virtual bool EndFrame() = 0;
    virtual bool DrawLine(const PointF* from, const PointF* to, const ColorRGBA* color,
                          uint16_t dashPattern, uint16_t width) = 0;
};

struct VideoDriverDesc {
    uintptr_t window = 0;  // native window id to draw into
    int pixelFormat = PIXEL_FORMAT_RGB32;
    int driverType = VIDEO_DRIVER_DEFAULT;
    int reserved = 0;
};

}  // namespace AVBased

// A driver drawing into desc->window, owned by the caller (Release). Null on
// failure.
TARVO_EXPORT AVBased::IVideoDriver* CreateVideoDriver(const AVBased::VideoDriverDesc* desc);
