// The effects and overlays a timeline's CreateEffect made and hands out as
// handles until AddItemEffect or AddItemOverlay attaches them to their item.
//
// A handle is an opaque pointer the timeline owns; it is checked against
// this store before use, so a stale or foreign handle is refused, never
// followed. Each handle belongs to the item it was made for and is
// attached at most once. Reset drops every handle. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AVBased/timeline.h"
#include "Timeline.h"

namespace stelvor {

class TimelineEffects {
public:
    // A filter effect of the registry for item itemId; names and values are
    // parallel null-terminated arrays of texts, or both null. Throws
    // EngineError (ERR_BAD_PARAM for uneven arrays or an effect the registry
    // refuses, ERR_NOT_FOUND for an unknown name).
    AVBased::SEEffectHandle makeFilter(uint64_t itemId, const char* name, const char* const* names,
                                       const char* const* values);
    // An overlay showing url (a picture or video file that exists, or
    // HTML_TEXT_LAYER_URL with its html) at placement. Throws EngineError:
    // ERR_BAD_POINTER without placement, ERR_NOT_FOUND for a file that does
    // not exist (or a name that is no effect), ERR_BAD_PARAM for a text
    // overlay without text.
    AVBased::SEEffectHandle makeOverlay(uint64_t itemId, const char* url, const char* html,
                                        const AVBased::OverlayItemInfo* placement);
    // The effect of a filter handle made for itemId, marked attached.
    // Throws EngineError ERR_BAD_PARAM for an unknown handle, an overlay, a
    // handle of another item or one already attached.
    enginetimeline::Effect takeFilter(AVBased::SEEffectHandle handle, uint64_t itemId);
    // The same for an overlay handle.
    enginetimeline::Overlay takeOverlay(AVBased::SEEffectHandle handle, uint64_t itemId);
    void clear() { handles_.clear(); }

private:
    struct Handle {
        uint64_t itemId = 0;
        bool overlay = false;
        bool attached = false;
        enginetimeline::Effect effect;
        enginetimeline::Overlay placed;
    };

    Handle& take(AVBased::SEEffectHandle handle, uint64_t itemId, bool overlay);

    std::vector<std::unique_ptr<Handle>> handles_;
};

}  // namespace stelvor
