/*
 * Applies one registry effect to single pictures. The constructor turns the effect's parameters
 * into text properties, SetProperty lets the registry check a value before the base stores it, and
 * description builds the filter text from the present values. Process and ProcessInPlace both go
 * through apply, which runs that filter; the first keeps the result in output_, the second copies
 * it over the caller's picture.
 */
#include "EffectProc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "EffectRegistry.h"
#include "EngineBoundary.h"
#include "PictureView.h"

namespace stelvor {
namespace {

// Writes a default as property text: a whole-number 2.0 becomes "2", a fractional 0.5 becomes
// "0.500".
std::string fallbackText(const enginecommon::EffectParameterRule& rule) {
    if (rule.wholeNumber) {
        return std::to_string(static_cast<long long>(rule.fallback));
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", rule.fallback);
    return text;
}

// Looks the effect up and throws with the registry's reason if it cannot be rendered, so callers
// may use the reference without a check.
const enginecommon::EffectRule& renderableRule(const char* name) {
    const enginecommon::EffectRule* rule = enginecommon::FindEffect(name ? name : "");
    const std::string reason = enginecommon::NotRenderableReason(name ? name : "");
    if (rule == nullptr || !reason.empty()) {
        TARVO_THROW(ERR_NOT_FOUND, reason.c_str());
    }
    return *rule;
}

}  // namespace

// The base is initialised first, so a name the registry refuses throws before effect_ is built
// from it. Later lookups of effect_ rely on this and dereference the rule unchecked.
EffectProc::EffectProc(const char* name)
    : CBaseAVProc(renderableRule(name).name, 0, 0), effect_(name) {
    for (const enginecommon::EffectParameterRule& rule : renderableRule(name).parameters) {
        AddProperty(
            rule.name,
            rule.wholeNumber ? AVBased::AVPROC_PROPERTY_INT32 : AVBased::AVPROC_PROPERTY_DOUBLE,
            fallbackText(rule));
    }
}

bool EffectProc::SetProperty(const char* name, const char* value) {
    const bool valid = ENGINE_BOUNDARY(false, [&] {
        if (name == nullptr || value == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        const enginecommon::EffectRule* rule = enginecommon::FindEffect(effect_);
        if (enginecommon::FindEffectParameter(*rule, name) == nullptr) {
            // The base reports a missing property as it always does.
            return true;
        }
        // Checks this one parameter alone; a refused value throws, which makes valid false and
        // skips the base's setter below.
        enginecommon::CheckEffect(effect_, {{name, value}});
        return true;
    });
    return valid && CBaseAVProc::SetProperty(name, value);
}

// Rebuilt for each picture, so a changed property takes effect with the next Process or
// ProcessInPlace.
std::string EffectProc::description() {
    enginecommon::EffectParameters parameters;
    const enginecommon::EffectRule* rule = enginecommon::FindEffect(effect_);
    for (const enginecommon::EffectParameterRule& parameterRule : rule->parameters) {
        // A property's text always passed the registry's check when set.
        const char* text = CBaseAVProc::GetProperty(parameterRule.name, nullptr);
        parameters.emplace_back(parameterRule.name, text ? text : "");
    }
    return enginecommon::EffectFilter(effect_, parameters);
}

bool EffectProc::Seek(uint32_t) {
    // The effects keep nothing from one picture to the next.
    succeeded();
    return true;
}

std::unique_ptr<enginecommon::VideoFrame> EffectProc::apply(uint32_t flags,
                                                            AVBased::IRawVideoFrame* frame) {
    if (flags != 0) {
        TARVO_THROW(ERR_BAD_PARAM, "Effects take the flags 0");
    }
    if (frame == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // Converts the registry's EngineError into the CBaseException that the callers' TARVO_BOUNDARY
    // records.
    return engineCall(__LINE__, __FILE__, [&] { return filter_.run(description(), frame); });
}

AVBased::IRawVideoFrame* EffectProc::Process(const AVBased::AVProcFrameOption*, uint32_t flags,
                                             AVBased::IRawVideoFrame* frame) {
    return TARVO_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr), [&] {
        std::unique_ptr<enginecommon::VideoFrame> result = apply(flags, frame);
        // Replaces the previous output only once apply has succeeded, so a failed call leaves the
        // frame handed out earlier alive.
        output_ = std::move(result);
        succeeded();
        return static_cast<AVBased::IRawVideoFrame*>(output_.get());
    });
}

bool EffectProc::ProcessInPlace(const AVBased::AVProcFrameOption*, uint32_t flags,
                                AVBased::IRawVideoFrame* frame) {
    return TARVO_BOUNDARY(false, [&] {
        std::unique_ptr<enginecommon::VideoFrame> result = apply(flags, frame);
        const enginecommon::PictureView target =
            engineCall(__LINE__, __FILE__, [&] { return enginecommon::ViewPicture(frame); });
        const enginecommon::PictureView made =
            engineCall(__LINE__, __FILE__, [&] { return enginecommon::ViewPicture(result.get()); });
        // Compared before the first byte is written, so a refused call leaves the caller's picture
        // as it was. A quarter turn of 1920x1080 gives 1080x1920 and ends here.
        if (made.width != target.width || made.height != target.height) {
            TARVO_THROW(
                ERR_BAD_PARAM,
                ("The effect \"" + effect_ + "\" changes the picture's size; use Process").c_str());
        }
        int lineBytes[enginecommon::kMaxPlanes] = {};
        int lines[enginecommon::kMaxPlanes] = {};
        // The target's geometry serves both sides of the copy, which relies on the result having
        // the target's pixel format as well as its size.
        const int count = enginecommon::PlaneGeometry(target.pixelFormat, target.width,
                                                      target.height, lineBytes, lines);
        for (int i = 0; i < count; ++i) {
            // The library's plane order can differ from FFmpeg's, so the index is translated
            // before data and linesize are used. The two pitches may differ too, hence the copy by
            // lines.
            const int av = enginecommon::FFmpegPlaneOf(target.pixelFormat, i);
            if (lineBytes[i] > 0) {
                av_image_copy_plane(target.data[av], target.linesize[av], made.data[av],
                                    made.linesize[av], lineBytes[i], lines[i]);
            }
        }
        succeeded();
        return true;
    });
}

}  // namespace stelvor
