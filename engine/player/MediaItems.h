// What the player's queues carry: decoded pictures and blocks of sound in
// the output format, each stamped with the seek generation it was read in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AVBased/rawframe.h"

namespace lumeran {

struct ReleaseFrame {
    void operator()(AVBased::IRawVideoFrame* frame) const {
        if (frame) {
            frame->Release();
        }
    }
};
// A picture of the player's own (a copy of the source's, which the source
// reuses at its next read).
using OwnedFrame = std::unique_ptr<AVBased::IRawVideoFrame, ReleaseFrame>;

struct Picture {
    OwnedFrame frame;
    int64_t timeMs = 0;       // source milliseconds
    int64_t durationMs = -1;  // -1 unknown
    uint64_t serial = 0;
};
// Shared: the presenter shows a picture while GetCurrentFrame copies it.
// Nobody writes a picture once it is queued.
using PicturePtr = std::shared_ptr<const Picture>;

// Interleaved signed 16-bit samples at the rate and channels Open asked for.
struct SoundBlock {
    std::vector<int16_t> samples;
    double timeMs = 0.0;  // source milliseconds of the first sample
    double durationMs = 0.0;
    uint64_t serial = 0;
};

}  // namespace lumeran
