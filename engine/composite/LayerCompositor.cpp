/*
 * Draws a list of watermark layers onto a target picture at a given clock time. For a layer whose
 * window holds the time, compose asks sizedPicture for the content at its drawn size and hands the
 * result to that layer's own blender. The content comes from the layer's file, asked for in time
 * counted from the window's start, or from the picture its owner set. Version numbers link the
 * steps: a changed content version makes sizedPicture scale again, and the version it passes on
 * tells the blender whether its converted copy still fits.
 */
#include "LayerCompositor.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "EngineError.h"
#include "LayerMedia.h"
#include "TarvoErrors.h"

namespace enginecomposite {

namespace {

using AVBased::OverlayItemInfo;

// Both values mean that the side is not given, so a placement filled with zeros shows the content
// at its own size.
bool natural(uint16_t side) {
    return side == OverlayItemInfo::NATURAL_SIZE || side == 0;
}

// The drawn size of content of naturalWidth x naturalHeight.
void drawnSizeOf(const OverlayItemInfo& p, int naturalWidth, int naturalHeight, int* width,
                 int* height) {
    *width = naturalWidth;
    *height = naturalHeight;
    // Without content there is no shape to keep, and the divisions below would have a zero
    // divisor.
    if (naturalWidth <= 0 || naturalHeight <= 0) {
        return;
    }
    // With both sides given the content is stretched to them, whatever its shape. With one side
    // given the other follows: 640x480 content at width 200 gets the height 200 * 480 / 640 = 150.
    // The lower bound of 1 keeps very flat content visible: 1000x2 at width 100 would otherwise
    // round to height 0.
    if (!natural(p.width) && !natural(p.height)) {
        *width = p.width;
        *height = p.height;
    } else if (!natural(p.width)) {
        *width = p.width;
        *height = std::max(1, static_cast<int>(std::lround(1.0 * p.width * naturalHeight /
                                                           naturalWidth)));
    } else if (!natural(p.height)) {
        *height = p.height;
        *width = std::max(1, static_cast<int>(std::lround(1.0 * p.height * naturalWidth /
                                                          naturalHeight)));
    }
}

// Picks the matrix for reading a frame's YUV values; a frame without a colour space tag is read as
// ITU-601.
int swsColorSpace(int colorSpace) {
    switch (colorSpace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU601;
    }
}

}  // namespace

// Exactly one source of content is in use: media for a file layer, picture for a text layer. The
// sized fields are a cache that sizedPicture alone fills.
struct LayerCompositor::Layer {
    int id = 0;
    std::string url;
    OverlayItemInfo placement;
    bool text = false;
    std::unique_ptr<LayerMedia> media;
    RgbaPicture picture;  // a text layer's content
    // Raised by each setPicture; 0 means that no picture was set yet.
    uint64_t pictureVersion = 0;
    // The content at its drawn size, kept while content and size stay.
    RgbaPicture sized;
    // Together with sizedWidth and sizedHeight this is the key of sized: if one of the three
    // differs, the content is scaled again.
    uint64_t sizedFrom = 0;  // content version sized
    int sizedWidth = 0;
    int sizedHeight = 0;
    // 0 until the first scaling, then 2^63 + 1, 2^63 + 2 and so on. A text layer may switch
    // between its own size and a scaled one, and the high bit keeps these numbers from meeting
    // pictureVersion's 1, 2, 3 in the blender's cache.
    uint64_t sizedVersion = 0;
    enginecommon::SwsContextPtr scaler;
    // One per layer, because the blender keeps a single converted picture and knows it by version
    // and size. Two layers sharing it could have equal versions and sizes, and one would be drawn
    // with the other's pixels.
    PictureBlender blender;
};

// A value outside 0 to 100 is clamped first. Transparency 30 gives 255 * 70 / 100 = 178.5, rounded
// to 179.
int OpacityOf(const OverlayItemInfo& placement) {
    const int transparency = std::clamp<int32_t>(placement.transparency, 0, 100);
    return static_cast<int>(std::lround(255.0 * (100 - transparency) / 100.0));
}

// The end is excluded: a window from 1000 to 3000 shows at 1000 and at 2999 but not at 3000. A
// negative start counts as 0, and any negative end leaves the window open.
bool ShowsAt(const OverlayItemInfo& placement, int64_t timeMs) {
    const int64_t start = std::max<int32_t>(placement.startTimeMs, 0);
    return timeMs >= start && (placement.endTimeMs < 0 || timeMs < placement.endTimeMs);
}

LayerCompositor::LayerCompositor() = default;
LayerCompositor::~LayerCompositor() = default;

int LayerCompositor::addLayer(const std::string& url, const OverlayItemInfo& placement) {
    if (url.empty()) {
        throw enginecommon::EngineError(ERR_BAD_PARAM, "A watermark layer needs a file or text");
    }
    auto layer = std::make_unique<Layer>();
    layer->url = url;
    layer->placement = placement;
    layer->text = url == AVBased::HTML_TEXT_LAYER_URL;
    if (!layer->text) {
        // Opening the file may throw; the id is taken and the list grows only afterwards, so a
        // failed call leaves the compositor as it was.
        layer->media = std::make_unique<LayerMedia>(url);
    }
    layer->id = nextId_++;
    layers_.push_back(std::move(layer));
    return layers_.back()->id;
}

LayerCompositor::Layer& LayerCompositor::find(int id) {
    // The cast takes back only the const added in this line; the layers themselves are not const.
    return const_cast<Layer&>(static_cast<const LayerCompositor*>(this)->find(id));
}

const LayerCompositor::Layer& LayerCompositor::find(int id) const {
    for (const auto& layer : layers_) {
        if (layer->id == id) {
            return *layer;
        }
    }
    throw enginecommon::EngineError(ERR_BAD_INDEX,
                                    "No watermark layer has the id " + std::to_string(id));
}

void LayerCompositor::removeLayer(int id) {
    // The lookup comes first so that an unknown id throws here, before erase could be given the
    // end of the list.
    const Layer& layer = find(id);
    layers_.erase(std::find_if(layers_.begin(), layers_.end(),
                               [&](const auto& l) { return l.get() == &layer; }));
}

OverlayItemInfo LayerCompositor::placement(int id) const {
    return find(id).placement;
}

// Nothing is recomputed here. The next compose reads the new position and window, sizedPicture
// notices a new size, and the blender notices a new opacity.
void LayerCompositor::setPlacement(int id, const OverlayItemInfo& placement) {
    find(id).placement = placement;
}

bool LayerCompositor::isText(int id) const {
    return find(id).text;
}

void LayerCompositor::setPicture(int id, RgbaPicture picture) {
    Layer& layer = find(id);
    if (!layer.text) {
        throw enginecommon::EngineError(ERR_BAD_PARAM,
                                        "Only a text layer takes a picture of its own");
    }
    layer.picture = std::move(picture);
    ++layer.pictureVersion;
}

void LayerCompositor::drawnSize(int id, int* width, int* height) const {
    const Layer& layer = find(id);
    const int w = layer.text ? layer.picture.width : layer.media->width();
    const int h = layer.text ? layer.picture.height : layer.media->height();
    drawnSizeOf(layer.placement, w, h, width, height);
}

// Turns clock time into file time: with a window from 2000, a seek to 5000 puts the file at 3000.
// A time before the window puts it at 0, ready for the layer's start.
void LayerCompositor::seek(int64_t timeMs) {
    for (const auto& layer : layers_) {
        if (layer->media) {
            layer->media->seek(std::max<int64_t>(
                0, timeMs - std::max<int32_t>(layer->placement.startTimeMs, 0)));
        }
    }
}

// The result refers to the layer's own buffers, so it holds only until the layer is sized again,
// given another picture or removed.
const RgbaPicture& LayerCompositor::sizedPicture(Layer& layer, int64_t timeMs,
                                                 uint64_t* version) {
    const AVFrame* frame = nullptr;
    uint64_t content = layer.pictureVersion;
    int naturalWidth = layer.picture.width;
    int naturalHeight = layer.picture.height;
    if (layer.media) {
        // Has to run before version() is read, since it may move on to another picture and raise
        // the version.
        frame = &layer.media->pictureAt(
            std::max<int64_t>(0, timeMs - std::max<int32_t>(layer.placement.startTimeMs, 0)));
        content = layer.media->version();
        naturalWidth = frame->width;
        naturalHeight = frame->height;
    }
    int w = 0, h = 0;
    drawnSizeOf(layer.placement, naturalWidth, naturalHeight, &w, &h);
    *version = layer.sizedVersion;
    if (w <= 0 || h <= 0) {
        static const RgbaPicture nothing;
        return nothing;
    }
    // Only a text picture can be handed out without a copy. A file's frame goes through the scaler
    // even at its own size, because it also has to become RGBA.
    if (!frame && w == naturalWidth && h == naturalHeight) {
        *version = layer.pictureVersion;
        return layer.picture;
    }
    // A still file or an unchanged text is thus scaled once, not on each compose.
    if (layer.sizedVersion != 0 && layer.sizedFrom == content && layer.sizedWidth == w &&
        layer.sizedHeight == h) {
        return layer.sized;
    }
    const int sourceFormat = frame ? frame->format : AV_PIX_FMT_RGBA;
    layer.scaler.reset(sws_getContext(naturalWidth, naturalHeight,
                                      static_cast<AVPixelFormat>(sourceFormat), w, h,
                                      AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                      nullptr, nullptr));
    // Thrown before sized is touched, so the earlier scaled picture and its key still match.
    if (!layer.scaler) {
        throw enginecommon::EngineError(ERR_BAD_PARAM, "Cannot scale the watermark \"" +
                                                           layer.url + "\" to " +
                                                           std::to_string(w) + "x" +
                                                           std::to_string(h));
    }
    if (frame) {
        const int* table = sws_getCoefficients(swsColorSpace(frame->colorspace));
        // Full range is marked either by the frame's tag or by one of the YUVJ formats; taking it
        // for limited range would stretch the contrast.
        const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ||
                              sourceFormat == AV_PIX_FMT_YUVJ420P ||
                              sourceFormat == AV_PIX_FMT_YUVJ422P ||
                              sourceFormat == AV_PIX_FMT_YUVJ444P;
        sws_setColorspaceDetails(layer.scaler.get(), table, fullRange, table, 1, 0, 1 << 16,
                                 1 << 16);
    }
    layer.sized.width = w;
    layer.sized.height = h;
    // Rows lie without padding, which dstStride has to match: 300x100 takes 120000 bytes in rows
    // of 1200.
    layer.sized.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    uint8_t* dst[4] = {layer.sized.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {w * 4, 0, 0, 0};
    if (frame) {
        sws_scale(layer.scaler.get(), frame->data, frame->linesize, 0, naturalHeight, dst,
                  dstStride);
    } else {
        const uint8_t* src[4] = {layer.picture.pixels.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {naturalWidth * 4, 0, 0, 0};
        sws_scale(layer.scaler.get(), src, srcStride, 0, naturalHeight, dst, dstStride);
    }
    layer.sizedFrom = content;
    layer.sizedWidth = w;
    layer.sizedHeight = h;
    // Versions of sized pictures stay apart from the content's own.
    layer.sizedVersion = (layer.sizedVersion | (uint64_t(1) << 63)) + 1;
    *version = layer.sizedVersion;
    return layer.sized;
}

void LayerCompositor::compose(const TargetPicture& target, int64_t timeMs, int originX,
                              int originY) {
    // Tested before the loop, so a refused format throws even when no layer shows, and before any
    // file has moved on.
    if (!CanBlendOnto(target.avFormat)) {
        PictureBlender().blend(target, RgbaPicture(), 0, 0, 0, 255);  // throws the reason
    }
    for (const auto& layer : layers_) {
        if (!ShowsAt(layer->placement, timeMs)) {
            continue;
        }
        uint64_t version = 0;
        const RgbaPicture& picture = sizedPicture(*layer, timeMs, &version);
        if (picture.empty()) {
            continue;
        }
        // Moves the layer into the target's coordinates: left 300 on a target whose origin is 400
        // gives x = -100, and the blender cuts off the first 100 columns.
        layer->blender.blend(target, picture, version, layer->placement.left - originX,
                             layer->placement.top - originY, OpacityOf(layer->placement));
    }
}

}  // namespace enginecomposite
