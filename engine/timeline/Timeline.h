// The edit timeline as the engine holds it: what a "SimpleEditImporter"'s
// ISimpleEditTimeLine receives, what a ".seix" file stores
// (TimelineFile.h), and what the converter renders. Plain values, no
// FFmpeg; copy freely. Not thread-safe (one owner at a time).
//
// Rendering a timeline (the converter's side):
// - The output is the items one after another, in order. Each item plays
//   its source (url) from trimStartMs to trimEndMs; an item whose url names
//   another ".seix" timeline plays that timeline's stretches instead
//   (resolveSegments in TimelineSegments.h gives every item's stretches).
// - Pictures of an item, in this order: crop margins (CropFilter of
//   EffectRegistry.h), deinterlace (DeinterlaceFilter), then each effect in
//   `effects` order (EffectFilter), then overlays (engine/composite's
//   LayerCompositor, in attachment order, their time windows in ms of the
//   item's source), then burned-in subtitles (SubtitleFilter); then the
//   output's own scaling and frame rate (Timeline's frameRate, 0 = the
//   source's).
// - Sound of an item: its own sound, or `audio.path` instead (looped to the
//   item's length when `audio.loop`, else cut or followed by silence), then
//   volume (VolumeFilter), then fades (AudioFadeFilter over the item's
//   trimmed length).
// - streamMode chooses the output's streams (video and audio, video only,
//   audio only).
// - Effects for which NotRenderableReason is not empty cannot be rendered
//   yet: refuse the task with notRenderableReason(), never drop the edit
//   silently.
// The file's split size is not part of the timeline: the task's profile
// option "ExportPerFileSize" carries it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/avproc.h"
#include "AVBased/timeline.h"
#include "EffectRegistry.h"

namespace enginetimeline {

// A filter effect of an item (CreateEffect with a processing-object name,
// attached by AddItemEffect): a name of the effect registry and its
// parameters as given (text values, decimal numbers).
struct Effect {
    std::string name;
    enginecommon::EffectParameters parameters;
};

// A watermark of an item (CreateEffect with an overlay source, attached by
// AddItemOverlay).
struct Overlay {
    // A picture or video file (path), or AVBased::HTML_TEXT_LAYER_URL for text.
    std::string url;
    // The HTML font tag of a text overlay (ISimpleHTMLRender); "" otherwise.
    std::string html;
    // Placement in pixels of the cropped source picture, time window in ms
    // of the item; every field kept as given.
    AVBased::OverlayItemInfo placement;

    bool isText() const { return url == AVBased::HTML_TEXT_LAYER_URL; }
};

// ReplaceItemAudio: the item's sound comes from a file instead.
struct AudioReplacement {
    std::string path;      // "" = the item keeps its own sound
    int32_t reserved = 0;  // ReplaceItemAudio's third argument, kept as given
    bool loop = false;     // repeat the file over the item's length
};

// Crop margins in source pixels: the left and top edges, and how far the
// right and bottom edges lie inside the frame's right and bottom.
struct Crop {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool any() const { return left != 0 || top != 0 || right != 0 || bottom != 0; }
};

struct Item {
    // Source locator text (a media file path or locator with movie and
    // stream ids, a DVD locator, or the path of another ".seix" timeline).
    std::string url;
    // "" or "DVDImporter": the importer that reads url.
    std::string importerName;
    int32_t trimStartMs = 0;  // ms of the source
    int32_t trimEndMs = -1;   // ms of the source; -1 = to the source's end
    Crop crop;
    // The player's trim features at the start and end points (opaque, 0
    // unknown); kept for exact cuts.
    int32_t trimStartFeature = 0;
    int32_t trimEndFeature = 0;
    // SetItemSourceInfo: facts of the source as the program knows them
    // (duration ms, size, frame rate as AVBased::MakeFrameRate, sample
    // rate, channels); valid when hasSourceFormat.
    bool hasSourceFormat = false;
    AVBased::SEItemFormat sourceFormat;
    AudioReplacement audio;
    int32_t fadeInMs = 0;           // audio fade-in at the item's start, ms
    int32_t fadeOutMs = 0;          // audio fade-out at the item's end, ms
    std::vector<Effect> effects;    // in the order attached
    std::vector<Overlay> overlays;  // in the order attached
    bool deinterlace = false;
    double volume = 1.0;  // gain of the item's sound, 1.0 unchanged, 0..MaxVolume
    // A subtitle file (.srt, .ssa, .ass) burned into the pictures; "" none.
    std::string subtitlePath;

    // The trimmed length in ms, given the source's length (ms) for an item
    // that plays to the source's end; never negative.
    int64_t lengthMs(int64_t sourceLengthMs) const;
};

struct Timeline {
    // AVBased::ISimpleEditTimeLine::StreamMode: 0 audio and video, 1 video
    // only, 2 audio only.
    int32_t streamMode = AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_VIDEO;
    // Output frame rate (frames per second); 0 keeps the source's.
    double frameRate = 0.0;
    std::vector<Item> items;
};

// Every setting equal (the ".seix" round trip keeps timelines equal).
bool operator==(const Effect& a, const Effect& b);
bool operator==(const Overlay& a, const Overlay& b);
bool operator==(const AudioReplacement& a, const AudioReplacement& b);
bool operator==(const Crop& a, const Crop& b);
bool operator==(const Item& a, const Item& b);
bool operator==(const Timeline& a, const Timeline& b);
inline bool operator!=(const Timeline& a, const Timeline& b) {
    return !(a == b);
}
inline bool operator!=(const Item& a, const Item& b) {
    return !(a == b);
}

// Checks the settings the timeline operations and the ".seix" file must
// keep within bounds; throws enginecommon::EngineError ERR_BAD_PARAM (or
// ERR_NOT_FOUND for an unknown effect) naming the setting.
void checkStreamMode(int32_t mode);
void checkFrameRate(double framesPerSecond);
void checkTrims(int32_t trimStartMs, int32_t trimEndMs);
void checkCrop(const Crop& crop);
void checkFades(int32_t fadeInMs, int32_t fadeOutMs);
void checkVolume(double volume);
void checkEffect(const Effect& effect);
void checkOverlay(const Overlay& overlay);
// All of the above for an item (url required) and for a timeline; the
// message names the item's position.
void checkItem(const Item& item);
void checkTimeline(const Timeline& timeline);

// Why the timeline cannot be rendered yet (the first effect without a
// filter, with the item's position), or "" when every edit can be
// rendered.
std::string notRenderableReason(const Timeline& timeline);

}  // namespace enginetimeline
