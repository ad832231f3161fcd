// Test helper: opens the FFmpeg encoder behind a profile's codec name with
// given settings, to prove that a profile (or a bit-rate table) asks only
// for what this machine's FFmpeg accepts. Not part of any shipped library;
// tests link it because they may not include FFmpeg headers themselves.
//
// Any thread; every call opens and frees its own encoder context.
#pragma once

#include <cstdint>
#include <string>

namespace presvikprobe {

struct ProbeResult {
    bool opened = false;
    std::string encoder;  // the FFmpeg encoder used; "" when none exists
    std::string error;    // why it did not open
    int64_t bitRate = 0;  // the encoder's bit rate after opening
};

// The FFmpeg encoder for a profile codec name, "" when this build has none.
std::string encoderFor(const std::string& codec);

// Opens the audio encoder for codec at sampleRate Hz with channels channels
// and bitRate bit/s (0: the encoder's default).
ProbeResult openAudioEncoder(const std::string& codec, int sampleRate, int channels,
                             int64_t bitRate);

// Opens the video encoder for codec at width x height, framesPerSecond and
// kbitsPerSecond (0: the encoder's default), in the encoder's own first
// picture format.
ProbeResult openVideoEncoder(const std::string& codec, int width, int height,
                             double framesPerSecond, int kbitsPerSecond);

}  // namespace presvikprobe
