// Turns decoded audio into raw audio frames of the media libraries: signed
// 16-bit interleaved samples at the stream's own rate and channels,
// converted with libswresample when the decoder gives another sample format.
//
// Used by one thread at a time (the source's audio side).
#pragma once

#include <cstdint>
#include <memory>

#include "AvHandles.h"
#include "DecodedAudioFrame.h"

namespace stelvor {

class SampleMaker {
public:
    ~SampleMaker();

    // A frame the source keeps (its Release does nothing), stamped with
    // timeStamp (100 ns units). Throws CBaseException ERR_BAD_FORMAT when the
    // samples cannot be converted.
    std::unique_ptr<DecodedAudioFrame> make(const AVFrame* decoded, int64_t timeStamp);

private:
    void prepare(const AVFrame* decoded, AVChannelLayout& layout);

    enginecommon::SwrContextPtr resampler_;
    AVChannelLayout layout_ = {};
    int sampleRate_ = 0;
    int sampleFormat_ = -1;
};

}  // namespace stelvor
