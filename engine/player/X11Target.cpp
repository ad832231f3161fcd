/*
 * Connects to the X server, checks that the window stores pixels the way the canvas does, and
 * copies canvases into it. The constructor finds out the window's depth and the largest request,
 * and show relies on both to send the picture in bands. A constructor that throws gets no
 * destructor call, so each failure after connecting closes the connection itself.
 */
#include "X11Target.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace lumeran {
namespace {

// Bytes of a PutImage request before its pixels.
constexpr size_t kPutImageHeader = 24;

[[noreturn]] void fail(int code, const std::string& reason) {
    throw enginecommon::EngineError(code, reason);
}

// Whether the server keeps pixels of this depth in 32 bits, lowest byte
// first (blue, green, red, x), as the canvas does.
bool takesCanvasPixels(xcb_connection_t* connection, uint8_t depth) {
    // The setup data belongs to the connection and must not be freed.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup);
    for (; formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            // The depth alone does not tell the storage size: depth 24 may be kept in 24 or 32
            // bits per pixel, and only 32 fits the canvas.
            return formats.data->bits_per_pixel == 32;
        }
    }
    return false;
}

}  // namespace

X11Target::X11Target(uintptr_t window) : window_(static_cast<uint32_t>(window)) {
    if (std::getenv("DISPLAY") == nullptr) {
        fail(ERR_EMPTY_OBJECT, "No X display to draw into window " + std::to_string(window));
    }
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error must be asked for and the
    // object still disconnected.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        fail(ERR_EMPTY_OBJECT, "The X display cannot be reached");
    }
    // Waits for the server's answer; a null reply means that the window cannot be queried. The
    // reply is ours to free.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    if (geometry == nullptr) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        fail(ERR_EMPTY_OBJECT, "No window " + std::to_string(window) + " on the X display");
    }
    depth_ = geometry->depth;
    std::free(geometry);
    if ((depth_ != 24 && depth_ != 32) || !takesCanvasPixels(connection_, depth_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        fail(ERR_BAD_FORMAT, "Window " + std::to_string(window) + " does not take 32-bit pixels");
    }
    context_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, context_, window_, 0, nullptr);
    // The server's limit counts units of four bytes: 65535 units are 262140 bytes.
    maxRequestBytes_ = static_cast<size_t>(xcb_get_maximum_request_length(connection_)) * 4;
}

X11Target::~X11Target() {
    if (connection_ != nullptr) {
        xcb_free_gc(connection_, context_);
        xcb_disconnect(connection_);
    }
}

bool X11Target::show(const Canvas& canvas, int x, int y) {
    // An empty canvas counts as shown. This also keeps a zero line size out of the division below.
    if (canvas.width() <= 0 || canvas.height() <= 0) {
        return true;
    }
    // The image goes in bands of lines that fit one request each.
    const size_t lineBytes = static_cast<size_t>(canvas.pitch());
    // With a limit of 262140 bytes and a pitch of 7680, 262116 / 7680 gives 34 lines a band, so
    // 1080 lines take 32 bands, the last with 26. At least one line is sent, otherwise the loop
    // would not advance.
    const int bandLines =
        static_cast<int>(std::max<size_t>(1, (maxRequestBytes_ - kPutImageHeader) / lineBytes));
    xcb_void_cookie_t last = {};
    for (int top = 0; top < canvas.height(); top += bandLines) {
        const int lines = std::min(bandLines, canvas.height() - top);
        last = xcb_put_image_checked(
            connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, context_,
            static_cast<uint16_t>(canvas.width()), static_cast<uint16_t>(lines),
            static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0, depth_,
            static_cast<uint32_t>(lineBytes * lines), canvas.pixels() + lineBytes * top);
        // A checked request keeps its error until someone collects it. Those of the earlier bands
        // are dropped here, so the last band decides the result.
        if (top + bandLines < canvas.height()) {
            xcb_discard_reply(connection_, last.sequence);
        }
    }
    // Requests are handled in order, so once the last band is answered the earlier ones have been
    // handled as well.
    xcb_generic_error_t* error = xcb_request_check(connection_, last);
    if (error != nullptr) {
        std::free(error);
        return false;
    }
    // A broken connection may yield no error object, so it is checked separately.
    return !xcb_connection_has_error(connection_);
}

}  // namespace lumeran
