// Conversion of one subtitle stream from one subtitle format into another of
// the same kind (text to text, e.g. SubRip to MP4's mov_text; or picture to
// picture). Subtitles are few and small: the reader thread converts them on
// its way. Owned and used by one thread at a time.
#pragma once

#include <string>

#include "AvHandles.h"

namespace kovrane {

class SubtitleTranscoder {
public:
    // Throws StageError: EncoderMissing for an unknown encoder name, BadJob
    // when the formats are of different kinds, CodecError when a codec does
    // not open.
    SubtitleTranscoder(const AVStream* stream, const std::string& encoderName, bool globalHeader);

    // The encoder, for the output stream's parameters.
    const AVCodecContext* encoder() const { return encoder_.get(); }

    // Converts one packet; null when it holds no subtitle (or is damaged,
    // which is counted). The result's times are in AV_TIME_BASE_Q and
    // time_base is set. Throws StageError(CodecError) when encoding fails.
    enginecommon::PacketPtr convert(const AVPacket* packet);

    long damage() const { return damage_; }

private:
    enginecommon::CodecContextPtr decoder_;
    enginecommon::CodecContextPtr encoder_;
    std::string label_;
    long damage_ = 0;
};

}  // namespace kovrane
