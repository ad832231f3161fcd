// A native X11 window that a video driver shows its canvas in: the
// window's id, a connection of the driver's own (libxcb) and the canvas put
// into the window as an image.
//
// Used by one thread at a time (the driver's drawing bracket). Failures
// throw EngineError.
#pragma once

#include <cstdint>
#include <memory>

#include "Canvas.h"

struct xcb_connection_t;

namespace lumeran {

class X11Target {
public:
    // Connects to the display of $DISPLAY and checks that window exists and
    // takes 32-bit pixels. ERR_EMPTY_OBJECT without a display or window,
    // ERR_BAD_FORMAT for a window of another pixel layout.
    explicit X11Target(uintptr_t window);
    ~X11Target();
    X11Target(const X11Target&) = delete;
    X11Target& operator=(const X11Target&) = delete;

    // Puts canvas into the window with its top left corner at (x, y) and
    // waits until the server has taken it. False when the server refused.
    bool show(const Canvas& canvas, int x, int y);

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t context_ = 0;
    uint8_t depth_ = 0;
    size_t maxRequestBytes_ = 0;
};

}  // namespace lumeran
