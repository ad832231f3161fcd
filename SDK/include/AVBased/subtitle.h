// The subtitle painter of libCapsolen.so: renders a subtitle file (.srt,
// .ssa, .ass) onto raw video frames at their time stamps.
//
// Made by CreateSubtitlePainter, owned by the caller and released with
// Release. Used by one thread at a time (the editor paints on the player's
// video thread). Failures follow the convention of avbase_types.h.
#pragma once

#include "TarvoRuntime.h"
#include "rawframe.h"

namespace AVBased {

class ISubtitlePainter {
public:
    virtual void Release() = 0;
    // Loads a subtitle file (UTF-8 path), replacing the one loaded before.
    virtual bool Load(const char* path) = 0;
    // Forgets the loaded file; frames then pass unchanged.
    virtual void Unload() = 0;
    // The frame to use further on: frame itself (painted in place, or
    // unchanged when nothing shows at its time) or a frame of the painter's,
    // valid until its next Overlay or Release. Null on failure.
    virtual IRawVideoFrame* Overlay(IRawVideoFrame* frame) = 0;
};

}  // namespace AVBased

// A painter without a file; reserved is 0. Null on failure.
TARVO_EXPORT AVBased::ISubtitlePainter* CreateSubtitlePainter(int reserved);
