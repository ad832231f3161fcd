// The one registry of named picture effects and item filters. Every place
// that turns an edit into pixels asks it: the converter builds its filter
// graphs from these descriptions, and the AV manager's processing objects
// (IAVManager::CreateAVProc, the editor's preview) run the same
// descriptions on single frames, so preview and output look the same.
//
// An effect is a processing-object name (AVPROC_* of avproc.h) with named
// text parameters. The registry knows every name the edit timeline
// accepts, the parameters each takes (range, whether whole numbers, the
// value when absent) and the libavfilter description that renders it.
// An effect without a description would be accepted and kept by the
// timeline, but the renderer must refuse such a task with
// NotRenderableReason rather than drop the edit. Overlays (picture, video
// and text watermarks) are not effects: the converter draws them itself.
//
// Descriptions are video filter chains for libavfilter
// (avfilter_graph_parse_ptr): one input, one output, the picture's pixel
// format free to change inside (libavfilter converts where a filter needs
// it). Numbers are written independent of the process locale. The 3D
// renderings (AVPROC_2D_TO_3D, AVPROC_3D_RENDER) branch inside with the
// pad labels "stereo...": one chain holds at most one of them.
//
// Thread-safe (the tables are constant). Failures throw EngineError.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace enginecommon {

// Parameter name and text value, in the order given.
using EffectParameters = std::vector<std::pair<std::string, std::string>>;

struct EffectParameterRule {
    const char* name;
    double minimum;
    double maximum;
    double fallback;   // the value when the parameter is not given
    bool wholeNumber;  // the text must be a whole number
};

struct EffectRule {
    const char* name;  // the processing-object name
    // False: the effect is accepted and kept, but nothing renders it yet.
    bool renderable;
    // True when the effect turns the picture (width and height swap).
    bool swapsSize;
    std::vector<EffectParameterRule> parameters;
};

// Every named effect, renderable or not.
const std::vector<EffectRule>& AllEffects();
// The rule of an effect name (exact, case-sensitive), or null.
const EffectRule* FindEffect(const std::string& name);
// The parameter rule of an effect, or null.
const EffectParameterRule* FindEffectParameter(const EffectRule& rule, const std::string& name);

// Checks an effect and its parameters: EngineError ERR_NOT_FOUND for an
// unknown effect name; ERR_BAD_PARAM for a parameter the effect does not
// take, a parameter given twice, or a value that is not a number (C
// locale; whole where the rule says so) within the rule's range.
void CheckEffect(const std::string& name, const EffectParameters& parameters);
// A checked parameter value: the number given, else the rule's fallback.
// Throws as CheckEffect.
double EffectValue(const std::string& name, const EffectParameters& parameters,
                   const std::string& parameter);

// Whether name is one of the 3D renderings.
bool IsStereoEffect(const std::string& name);

// Why the effect cannot be rendered, or "" when it can (unknown names
// answer a reason too).
std::string NotRenderableReason(const std::string& name);

// The video filter chain of a checked, renderable effect ("null" when the
// parameters leave the picture unchanged). Throws as CheckEffect, and
// ERR_BAD_STATE with NotRenderableReason for an effect without rendering.
std::string EffectFilter(const std::string& name, const EffectParameters& parameters);

// Item filters, in the order a renderer applies them to an item's pictures
// (crop, deinterlace, then the item's effects in their order, subtitles)
// and sound (volume, fades). Each answers "" when the setting leaves the item as it is.

// Crop margins in source pixels (left and top edges; right and bottom
// distances from the frame's edges); margins must not be negative
// (ERR_BAD_PARAM). libavfilter keeps odd edges of subsampled pictures on
// whole chroma samples.
std::string CropFilter(int left, int top, int right, int bottom);
// The deinterlacer of the editor's preview and of the output: rebuilds each
// picture from its own fields, so single pictures come out alike.
std::string DeinterlaceFilter(bool deinterlace);
// Burns a subtitle file (.srt, .ssa, .ass) into the pictures with libass;
// "" for an empty path. The path may hold any characters: it is escaped
// for the filter's option and for the graph description.
std::string SubtitleFilter(const std::string& path);
// Audio gain; 1.0 unchanged. ERR_BAD_PARAM unless finite and 0..MaxVolume.
std::string VolumeFilter(double volume);
constexpr double MaxVolume = 4.0;
// Audio fade-in from the item's start and fade-out ending at the item's end
// (itemLengthMs: the item's trimmed length). Times are those of the item's
// sound with its first sample at 0. A fade longer than the item is cut to
// it. ERR_BAD_PARAM for negative values.
std::string AudioFadeFilter(int fadeInMs, int fadeOutMs, int64_t itemLengthMs);

}  // namespace enginecommon
