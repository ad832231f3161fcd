// What libavcodec says an encoder accepts: sample rates, channel counts and
// frame rates. Empty lists mean the encoder accepts any value.
#pragma once

#include <string>
#include <vector>

namespace garnatel {

struct EncoderLimits {
    std::string encoder;             // FFmpeg encoder name; "" when there is none
    std::vector<int> sampleRates;    // Hz
    int maxChannels = 0;             // 0: no limit published
    std::vector<double> frameRates;  // frames per second
};

// The limits of the encoder the codec-name table gives for codec (a profile
// codec name). encoder is "" when this FFmpeg build cannot encode it.
EncoderLimits encoderLimitsFor(const std::string& codec);

}  // namespace garnatel
