// Reading the audio of a raw source in the tests: its first samples and the
// frequency of the tone they hold.
#pragma once

#include <cstdint>
#include <vector>

#include "AVBased.h"

namespace SourceReading {

constexpr int kSampleFormatS16 = 3;

struct AudioRead {
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = -1;
    int64_t firstTimeStamp = -1;   // 100 ns units
    std::vector<int16_t> samples;  // first channel
};

// Reads audio frames until at least seconds of samples are in (a test
// failure when the audio ends first).
AudioRead readAudio(AVBased::IAVSource* source, double seconds);

// The tone's frequency from its sign changes; samples near zero (the
// encoder's quiet start) count for neither sign.
double frequencyOf(const AudioRead& read);

}  // namespace SourceReading
