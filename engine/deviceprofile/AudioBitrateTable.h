// Which audio bit rates each encoder accepts. libavcodec publishes no such
// list, so the table is ours: fixed rate tables for MP3 (by sample rate),
// MP2 and AC-3, ranges per channel for AAC, Vorbis, Opus and WMA. Encoders
// without a bit-rate setting (FLAC, ALAC, PCM) accept every value. Tests
// open each encoder with every rate the table allows.
#pragma once

#include <optional>
#include <vector>

namespace garnatel {

enum class BitrateRule {
    Unknown,  // the encoder is not in the table
    Any,      // the encoder has no bit-rate setting
    Listed,   // only the listed rates
    Range,    // any rate within [lowest, highest]
};

struct AudioBitrateLimits {
    BitrateRule rule = BitrateRule::Unknown;
    std::vector<int> rates;  // Listed: ascending, bit/s
    int lowest = 0;          // Range: bit/s, inclusive
    int highest = 0;
};

// The limits of the FFmpeg encoder encoderName at sampleRate Hz with
// channels channels. Listed with no rates: the encoder cannot encode at that
// sample rate or channel count at all.
AudioBitrateLimits audioBitrateLimits(const char* encoderName, int sampleRate, int channels);

bool isAllowedAudioBitrate(const AudioBitrateLimits& limits, int bitsPerSecond);

// The allowed rate nearest to bitsPerSecond (the lower one on a tie);
// bitsPerSecond itself when the limits allow any rate or none.
int nearestAllowedAudioBitrate(const AudioBitrateLimits& limits, int bitsPerSecond);

}  // namespace garnatel
