/*
 * Compares timelines setting by setting, checks their values and names the first effect that
 * cannot be rendered. checkTimeline checks the timeline's own settings and then runs checkItem on
 * each item, which in turn calls the checks for trims, crop, fades, volume, effects and overlays.
 * A check returns nothing when it passes and throws at the first bad value, so one call reports
 * one problem. notRenderableReason is separate: it returns its finding as text, and a timeline can
 * pass every check and still have a reason.
 */
#include "Timeline.h"

#include <cmath>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginetimeline {
namespace {

using enginecommon::EngineError;

[[noreturn]] void badParam(const std::string& reason) {
    throw EngineError(ERR_BAD_PARAM, reason);
}

// Reserved fields count too, as a placement is kept just as given. A field added to the struct
// must be added here, or a change in it goes unnoticed.
bool samePlacement(const AVBased::OverlayItemInfo& a, const AVBased::OverlayItemInfo& b) {
    return a.startTimeMs == b.startTimeMs && a.endTimeMs == b.endTimeMs &&
           a.transparency == b.transparency && a.textLayer == b.textLayer && a.reserved2 == b.reserved2 &&
           a.left == b.left && a.top == b.top && a.reserved3 == b.reserved3 &&
           a.placement == b.placement && a.width == b.width && a.height == b.height;
}

bool sameFormat(const AVBased::SEItemFormat& a, const AVBased::SEItemFormat& b) {
    return a.durationMs == b.durationMs && a.width == b.width && a.height == b.height &&
           a.reserved == b.reserved && a.frameRate == b.frameRate && a.sampleRate == b.sampleRate &&
           a.channels == b.channels && a.videoExtra == b.videoExtra;
}

// Re-throws a failure of one item's setting with the item's position.
template <class Body>
void forItem(size_t index, Body&& body) {
    try {
        body();
    } catch (const EngineError& error) {
        // Keeps the error code and puts the zero-based position in front, as in "Item 2: Fade
        // times must not be negative". Other exception types pass through unchanged.
        throw EngineError(error.code(), "Item " + std::to_string(index) + ": " + error.what());
    }
}

}  // namespace

int64_t Item::lengthMs(int64_t sourceLengthMs) const {
    // A negative trim end means the source's end: start 2000, end -1 and a source of 10000 give
    // 8000. A start of 12000 in that source gives 0, not -2000.
    const int64_t end = trimEndMs >= 0 ? trimEndMs : sourceLengthMs;
    return end > trimStartMs ? end - trimStartMs : 0;
}

bool operator==(const Effect& a, const Effect& b) {
    return a.name == b.name && a.parameters == b.parameters;
}

bool operator==(const Overlay& a, const Overlay& b) {
    return a.url == b.url && a.html == b.html && samePlacement(a.placement, b.placement);
}

bool operator==(const AudioReplacement& a, const AudioReplacement& b) {
    return a.path == b.path && a.reserved == b.reserved && a.loop == b.loop;
}

bool operator==(const Crop& a, const Crop& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// sourceFormat is compared only when both items have one; without the flag its contents mean
// nothing and must not make items differ.
bool operator==(const Item& a, const Item& b) {
    return a.url == b.url && a.importerName == b.importerName && a.trimStartMs == b.trimStartMs &&
           a.trimEndMs == b.trimEndMs && a.crop == b.crop &&
           a.trimStartFeature == b.trimStartFeature && a.trimEndFeature == b.trimEndFeature &&
           a.hasSourceFormat == b.hasSourceFormat &&
           (!a.hasSourceFormat || sameFormat(a.sourceFormat, b.sourceFormat)) &&
           a.audio == b.audio && a.fadeInMs == b.fadeInMs && a.fadeOutMs == b.fadeOutMs &&
           a.effects == b.effects && a.overlays == b.overlays && a.deinterlace == b.deinterlace &&
           a.volume == b.volume && a.subtitlePath == b.subtitlePath;
}

// Frame rates are compared exactly, with no tolerance, and the order of items matters.
bool operator==(const Timeline& a, const Timeline& b) {
    return a.streamMode == b.streamMode && a.frameRate == b.frameRate && a.items == b.items;
}

void checkStreamMode(int32_t mode) {
    // The range test relies on the stream modes being consecutive, with audio and video lowest and
    // audio only highest.
    if (mode < AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_VIDEO ||
        mode > AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY) {
        badParam("Stream mode " + std::to_string(mode) + " is not 0, 1 or 2");
    }
}

void checkFrameRate(double framesPerSecond) {
    // NaN is neither below 0 nor above 1000, so only isfinite catches it. 0 is allowed and keeps
    // the source's rate.
    if (!std::isfinite(framesPerSecond) || framesPerSecond < 0.0 || framesPerSecond > 1000.0) {
        badParam("Frame rate is out of range 0..1000");
    }
}

void checkTrims(int32_t trimStartMs, int32_t trimEndMs) {
    if (trimStartMs < 0) {
        badParam("Trim start " + std::to_string(trimStartMs) + " ms is negative");
    }
    // -1 is the one negative end allowed; -2 with start 0 is refused because -2 <= 0. An end equal
    // to the start is refused too, as nothing would play.
    if (trimEndMs != -1 && trimEndMs <= trimStartMs) {
        badParam("Trim end " + std::to_string(trimEndMs) + " ms is not after the trim start " +
                 std::to_string(trimStartMs) + " ms");
    }
}

void checkCrop(const Crop& crop) {
    // Only signs are checked here; the picture size that would limit the margins is not known.
    if (crop.left < 0 || crop.top < 0 || crop.right < 0 || crop.bottom < 0) {
        badParam("Crop margins must not be negative");
    }
}

void checkFades(int32_t fadeInMs, int32_t fadeOutMs) {
    if (fadeInMs < 0 || fadeOutMs < 0) {
        badParam("Fade times must not be negative");
    }
}

void checkVolume(double volume) {
    // The bounds are left to VolumeFilter, called here only so that it can refuse the value; its
    // result is dropped.
    enginecommon::VolumeFilter(volume);
}

void checkEffect(const Effect& effect) {
    enginecommon::CheckEffect(effect.name, effect.parameters);
}

void checkOverlay(const Overlay& overlay) {
    if (overlay.url.empty()) {
        badParam("An overlay needs a picture, video or text source");
    }
    // A text overlay's url is just the marker for text, so its content has to come from html.
    if (overlay.isText() && overlay.html.empty()) {
        badParam("A text overlay needs its HTML text");
    }
    const AVBased::OverlayItemInfo& p = overlay.placement;
    if (p.transparency < 0 || p.transparency > 100) {
        badParam("An overlay's transparency lies between 0 and 100 percent");
    }
    // An end of -1 passes with any valid start. Start 3000 with end 2000 is refused, but an end
    // equal to the start is accepted, unlike in checkTrims.
    if (p.startTimeMs < 0 || p.endTimeMs < -1 || (p.endTimeMs >= 0 && p.endTimeMs < p.startTimeMs)) {
        badParam("An overlay's time window must start at 0 or later and not end before it starts");
    }
}

// Messages from here carry no position, since a single item has none; checkTimeline adds it
// through forItem.
void checkItem(const Item& item) {
    if (item.url.empty()) {
        badParam("An item needs a source locator");
    }
    checkTrims(item.trimStartMs, item.trimEndMs);
    checkCrop(item.crop);
    checkFades(item.fadeInMs, item.fadeOutMs);
    checkVolume(item.volume);
    for (const Effect& effect : item.effects) {
        checkEffect(effect);
    }
    for (const Overlay& overlay : item.overlays) {
        checkOverlay(overlay);
    }
}

void checkTimeline(const Timeline& timeline) {
    checkStreamMode(timeline.streamMode);
    checkFrameRate(timeline.frameRate);
    // An empty timeline passes, as there is no item to refuse.
    for (size_t i = 0; i < timeline.items.size(); ++i) {
        forItem(i, [&] { checkItem(timeline.items[i]); });
    }
}

std::string notRenderableReason(const Timeline& timeline) {
    for (size_t i = 0; i < timeline.items.size(); ++i) {
        const Item& item = timeline.items[i];
        for (const Effect& effect : item.effects) {
            // Only effects are examined, in item order and then in attached order, so the reason
            // returned belongs to the earliest one.
            const std::string reason = enginecommon::NotRenderableReason(effect.name);
            if (!reason.empty()) {
                return "Item " + std::to_string(i) + ": " + reason;
            }
        }
    }
    return "";
}

}  // namespace enginetimeline
