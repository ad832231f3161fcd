/*
 * Builds the pictures the blend tests draw on and with, and reads the results back. A canvas fills
 * its frame by scaling an RGBA buffer into the wanted format; toRgb() goes the other way and keeps
 * its result in rgb_ until target() is called again. Drawing done after at() therefore needs a new
 * target() call first, or at() returns the old colours.
 */
#include "Canvas.h"

#include <cstdlib>
#include <stdexcept>

extern "C" {
#include <libavutil/imgutils.h>
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

Canvas::Canvas(AVPixelFormat format, int width, int height, Rgb fill)
    : frame_(enginecommon::makeFrame()) {
    frame_->format = format;
    frame_->width = width;
    frame_->height = height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) {
        throw std::runtime_error("no frame");
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(fill.r);
        rgba[i + 1] = static_cast<uint8_t>(fill.g);
        rgba[i + 2] = static_cast<uint8_t>(fill.b);
        // Opaque, so that formats with an alpha plane or channel start out fully covered.
        rgba[i + 3] = 255;
    }
    enginecommon::SwsContextPtr sws(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height,
                                                   format, SWS_POINT | SWS_ACCURATE_RND, nullptr,
                                                   nullptr, nullptr));
    const uint8_t* src[4] = {rgba.data()};
    const int stride[4] = {width * 4};
    sws_scale(sws.get(), src, stride, 0, height, frame_->data, frame_->linesize);
}

enginecomposite::TargetPicture Canvas::target() {
    // The caller is about to change the frame, so the RGB copy is dropped and the next at()
    // converts again.
    rgb_.clear();
    return enginecomposite::TargetOf(*frame_);
}

void Canvas::toRgb() const {
    // An empty buffer means no conversion since the last target(); otherwise many at() calls share
    // one.
    if (!rgb_.empty()) {
        return;
    }
    const int w = frame_->width;
    const int h = frame_->height;
    rgb_.resize(static_cast<size_t>(w) * h * 3);
    enginecommon::SwsContextPtr sws(
        sws_getContext(w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGB24,
                       SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                       nullptr));
    uint8_t* dst[4] = {rgb_.data()};
    const int stride[4] = {w * 3};
    sws_scale(sws.get(), frame_->data, frame_->linesize, 0, h, dst, stride);
}

Rgb Canvas::at(int x, int y) const {
    toRgb();
    // Rows are packed without padding, three bytes a pixel: (40, 40) in a picture 160 wide starts
    // at byte (40 * 160 + 40) * 3 = 19320. The point must lie inside the picture.
    const uint8_t* p = rgb_.data() + (static_cast<size_t>(y) * frame_->width + x) * 3;
    return {p[0], p[1], p[2]};
}

bool Canvas::differsAt(const Canvas& other, int x, int y, int tolerance) const {
    // One channel beyond the tolerance is enough.
    return !near(at(x, y), other.at(x, y), tolerance);
}

enginecomposite::RgbaPicture solidPicture(int width, int height, Rgb color, int alpha) {
    enginecomposite::RgbaPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height * 4);
    // The colour is stored as given, not multiplied by alpha.
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
        p.pixels[i] = static_cast<uint8_t>(color.r);
        p.pixels[i + 1] = static_cast<uint8_t>(color.g);
        p.pixels[i + 2] = static_cast<uint8_t>(color.b);
        p.pixels[i + 3] = static_cast<uint8_t>(alpha);
    }
    return p;
}
