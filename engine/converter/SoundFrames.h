// What the sound stages share: the measures they agree on and the cutting
// of decoded sound frames.
#pragma once

#include "AvHandles.h"

namespace kovrane {

// The sample rate of sound whose settings and sources name none.
constexpr int kDefaultSampleRate = 48000;
// Samples in each frame of silence (or of joined channels) a stage makes.
constexpr int kSilenceFrame = 1024;
// A timestamp jump in a sound track larger than this (seconds) is a hole in
// the source (damage, a gap between segments) and is filled with silence.
constexpr double kSoundHoleSeconds = 0.05;

// A new frame holding samples [skip, skip + count) of frame: its format,
// rate and channel layout, no timestamp. count must be positive and the
// range inside frame. Throws std::bad_alloc.
enginecommon::FramePtr soundSlice(const AVFrame& frame, int skip, int count);

}  // namespace kovrane
