#include "AudioBitrateTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace garnatel {
namespace {

bool oneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

AudioBitrateLimits listed(std::initializer_list<int> kbps) {
    AudioBitrateLimits limits;
    limits.rule = BitrateRule::Listed;
    for (int rate : kbps) {
        limits.rates.push_back(rate * 1000);
    }
    return limits;
}

AudioBitrateLimits range(int lowest, int highest) {
    AudioBitrateLimits limits;
    limits.rule = BitrateRule::Range;
    limits.lowest = lowest;
    limits.highest = highest;
    return limits;
}

AudioBitrateLimits none() {
    AudioBitrateLimits limits;
    limits.rule = BitrateRule::Listed;
    return limits;
}

// MPEG-1, MPEG-2 and MPEG-2.5 Layer III rates.
AudioBitrateLimits mp3(int sampleRate, int channels) {
    if (channels < 1 || channels > 2) {
        return none();
    }
    if (oneOf(sampleRate, {32000, 44100, 48000})) {
        return listed({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320});
    }
    if (oneOf(sampleRate, {16000, 22050, 24000})) {
        return listed({8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160});
    }
    if (oneOf(sampleRate, {8000, 11025, 12000})) {
        return listed({8, 16, 24, 32, 40, 48, 56, 64});
    }
    return none();
}

// MPEG-1 Layer II.
AudioBitrateLimits mp2(int sampleRate, int channels) {
    if (channels < 1 || channels > 2 || !oneOf(sampleRate, {32000, 44100, 48000})) {
        return none();
    }
    return listed({32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384});
}

// The AC-3 frame-size codes. Surround below 192 kbit/s is not worth
// offering, and the encoder refuses the lowest rates for it anyway.
AudioBitrateLimits ac3(int sampleRate, int channels) {
    if (channels < 1 || channels > 6 || !oneOf(sampleRate, {32000, 44100, 48000})) {
        return none();
    }
    if (channels <= 2) {
        return listed({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512,
                       576, 640});
    }
    return listed({192, 224, 256, 320, 384, 448, 512, 576, 640});
}

// FFmpeg's AAC encoder takes at most 6144 bits per channel and frame of 1024
// samples and clamps anything above.
AudioBitrateLimits aac(int sampleRate, int channels) {
    if (channels < 1 || channels > 8 || sampleRate < 7350 || sampleRate > 96000) {
        return none();
    }
    return range(8000 * channels, std::min(6 * sampleRate, 256000) * channels);
}

// libvorbis' managed bit-rate modes, measured per sample rate.
AudioBitrateLimits vorbis(int sampleRate, int channels) {
    const bool mono = channels == 1;
    if (channels < 1 || channels > 2) {
        return none();
    }
    if (oneOf(sampleRate, {44100, 48000})) {
        return mono ? range(32000, 240000) : range(48000, 500000);
    }
    if (sampleRate == 32000) {
        return mono ? range(32000, 160000) : range(48000, 320000);
    }
    if (sampleRate == 22050) {
        return mono ? range(24000, 64000) : range(32000, 160000);
    }
    return none();
}

AudioBitrateLimits opus(int sampleRate, int channels) {
    if (channels < 1 || channels > 8 || !oneOf(sampleRate, {8000, 12000, 16000, 24000, 48000})) {
        return none();
    }
    return range(6000 * channels, 256000 * channels);
}

AudioBitrateLimits wma(int sampleRate, int channels) {
    if (channels < 1 || channels > 2 || sampleRate > 48000 || sampleRate < 8000) {
        return none();
    }
    return range(24000, 768000);
}

bool isAnyRateEncoder(const char* name) {
    return std::strcmp(name, "flac") == 0 || std::strcmp(name, "alac") == 0 ||
           std::strncmp(name, "pcm_", 4) == 0;
}

}  // namespace

AudioBitrateLimits audioBitrateLimits(const char* encoderName, int sampleRate, int channels) {
    if (encoderName == nullptr) {
        return {};
    }
    const std::string name = encoderName;
    if (name == "libmp3lame" || name == "libshine") {
        return mp3(sampleRate, channels);
    }
    if (name == "mp2" || name == "mp2fixed" || name == "libtwolame") {
        return mp2(sampleRate, channels);
    }
    if (name == "ac3" || name == "ac3_fixed") {
        return ac3(sampleRate, channels);
    }
    if (name == "aac") {
        return aac(sampleRate, channels);
    }
    if (name == "libvorbis") {
        return vorbis(sampleRate, channels);
    }
    if (name == "libopus") {
        return opus(sampleRate, channels);
    }
    if (name == "wmav1" || name == "wmav2") {
        return wma(sampleRate, channels);
    }
    if (isAnyRateEncoder(encoderName)) {
        AudioBitrateLimits limits;
        limits.rule = BitrateRule::Any;
        return limits;
    }
    return {};
}

bool isAllowedAudioBitrate(const AudioBitrateLimits& limits, int bitsPerSecond) {
    switch (limits.rule) {
        case BitrateRule::Any:
            return true;
        case BitrateRule::Listed:
            return std::binary_search(limits.rates.begin(), limits.rates.end(), bitsPerSecond);
        case BitrateRule::Range:
            return bitsPerSecond >= limits.lowest && bitsPerSecond <= limits.highest;
        case BitrateRule::Unknown:
            break;
    }
    return false;
}

int nearestAllowedAudioBitrate(const AudioBitrateLimits& limits, int bitsPerSecond) {
    switch (limits.rule) {
        case BitrateRule::Listed: {
            int best = bitsPerSecond;
            long long bestDistance = -1;
            for (int rate : limits.rates) {
                const long long distance = std::llabs(static_cast<long long>(rate) - bitsPerSecond);
                if (bestDistance < 0 || distance < bestDistance) {
                    best = rate;
                    bestDistance = distance;
                }
            }
            return best;
        }
        case BitrateRule::Range:
            return std::clamp(bitsPerSecond, limits.lowest, limits.highest);
        case BitrateRule::Any:
        case BitrateRule::Unknown:
            break;
    }
    return bitsPerSecond;
}

}  // namespace garnatel
