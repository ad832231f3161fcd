/*
 * Keeps filter effects and overlays between their making and their attaching. The make methods
 * build a record completely, have it checked and then store it; the address of the stored record
 * is the handle given out. The take methods look that address up, mark the record attached and
 * return a copy of its contents. Both kinds share one list, so a flag in the record tells them
 * apart.
 */
#include "TimelineEffects.h"

#include <sys/stat.h>

#include <cstring>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace stelvor {
namespace {

using enginecommon::EngineError;

// More parameters than any effect takes: the arrays are not terminated.
constexpr int kMaxParameters = 64;

[[noreturn]] void badParam(const std::string& reason) {
    throw EngineError(ERR_BAD_PARAM, reason);
}

// Follows symbolic links, as stat does. A path that cannot be examined counts as missing, and so
// does a folder; whether the file can be decoded is not tested here.
bool fileExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

AVBased::SEEffectHandle TimelineEffects::makeFilter(uint64_t itemId, const char* name,
                                                    const char* const* names,
                                                    const char* const* values) {
    if ((names == nullptr) != (values == nullptr)) {
        badParam("Effect parameter names and values must be given together");
    }
    auto handle = std::make_unique<Handle>();
    handle->itemId = itemId;
    handle->effect.name = name;
    // The count is tested after the terminator: 64 parameters followed by null pass, while a
    // non-null name at index 64 throws before its value is read. With names null the loop does not
    // run and the effect has no parameters.
    for (int i = 0; names != nullptr && names[i] != nullptr; ++i) {
        if (i == kMaxParameters) {
            badParam("The parameter list of the effect \"" + std::string(name) + "\" has no end");
        }
        if (values[i] == nullptr) {
            badParam("The effect \"" + std::string(name) + "\" parameter \"" + names[i] +
                     "\" has no value");
        }
        handle->effect.parameters.emplace_back(names[i], values[i]);
    }
    // The record is stored after this check, so a refused effect leaves the list as it was.
    enginecommon::CheckEffect(handle->effect.name, handle->effect.parameters);
    handles_.push_back(std::move(handle));
    return handles_.back().get();
}

AVBased::SEEffectHandle TimelineEffects::makeOverlay(uint64_t itemId, const char* url,
                                                     const char* html,
                                                     const AVBased::OverlayItemInfo* placement) {
    const bool text = std::strcmp(url, AVBased::HTML_TEXT_LAYER_URL) == 0;
    // A name that is neither an effect nor an existing file is refused
    // before placement is read: it may be a misspelt effect whose
    // parameter arrays are no placement record.
    if (!text && !fileExists(url)) {
        throw EngineError(ERR_NOT_FOUND, "\"" + std::string(url) +
                                             "\" is no effect name and no existing picture or "
                                             "video file");
    }
    if (placement == nullptr) {
        throw EngineError(ERR_BAD_POINTER, "An overlay needs its placement");
    }
    auto handle = std::make_unique<Handle>();
    handle->itemId = itemId;
    handle->overlay = true;
    handle->placed.url = url;
    handle->placed.html = html != nullptr ? html : "";
    handle->placed.placement = *placement;
    enginetimeline::checkOverlay(handle->placed);
    handles_.push_back(std::move(handle));
    return handles_.back().get();
}

TimelineEffects::Handle& TimelineEffects::take(AVBased::SEEffectHandle handle, uint64_t itemId,
                                               bool overlay) {
    // Compares addresses without following handle, which may point anywhere; a record is read
    // through the store's own pointer once it matches.
    for (const std::unique_ptr<Handle>& held : handles_) {
        if (held.get() != handle) {
            continue;
        }
        if (held->overlay != overlay) {
            badParam(overlay ? "A filter effect cannot be attached as an overlay"
                             : "An overlay cannot be attached as a filter effect");
        }
        if (held->itemId != itemId) {
            badParam("The effect was made for another item");
        }
        if (held->attached) {
            badParam("The effect is attached already");
        }
        // The record stays in the list, so a second attempt is reported as attached already rather
        // than as unknown, and its address cannot come back as a new handle before clear.
        held->attached = true;
        return *held;
    }
    badParam("Unknown effect handle");
}

enginetimeline::Effect TimelineEffects::takeFilter(AVBased::SEEffectHandle handle,
                                                   uint64_t itemId) {
    return take(handle, itemId, false).effect;
}

enginetimeline::Overlay TimelineEffects::takeOverlay(AVBased::SEEffectHandle handle,
                                                     uint64_t itemId) {
    return take(handle, itemId, true).placed;
}

}  // namespace stelvor
