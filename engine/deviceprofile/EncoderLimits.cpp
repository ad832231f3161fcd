#include "EncoderLimits.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "CodecNames.h"

namespace garnatel {

EncoderLimits encoderLimitsFor(const std::string& codec) {
    EncoderLimits limits;
    const char* name = enginecommon::EncoderNameForCodecName(codec.c_str());
    const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
    if (encoder == nullptr) {
        return limits;
    }
    limits.encoder = encoder->name;
    if (encoder->supported_samplerates != nullptr) {
        for (const int* rate = encoder->supported_samplerates; *rate != 0; ++rate) {
            limits.sampleRates.push_back(*rate);
        }
    }
    if (encoder->ch_layouts != nullptr) {
        for (const AVChannelLayout* l = encoder->ch_layouts; l->nb_channels != 0; ++l) {
            limits.maxChannels = std::max(limits.maxChannels, l->nb_channels);
        }
    }
    if (encoder->supported_framerates != nullptr) {
        for (const AVRational* r = encoder->supported_framerates; r->num != 0; ++r) {
            limits.frameRates.push_back(av_q2d(*r));
        }
    }
    // MPEG-1 video publishes its whole frame-rate code table, whose
    // unofficial entries (15, 12, 10, 5) it refuses under standard
    // compliance: only the official rates are offered.
    if (limits.encoder == "mpeg1video") {
        limits.frameRates = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    }
    // Encoders that publish no layouts but take only mono or stereo.
    if (limits.maxChannels == 0 &&
        (limits.encoder == "libmp3lame" || limits.encoder == "libvorbis" ||
         limits.encoder == "wmav1" || limits.encoder == "wmav2")) {
        limits.maxChannels = 2;
    }
    return limits;
}

}  // namespace garnatel
