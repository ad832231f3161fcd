/*
 * Holds a block of interleaved 16-bit samples as bytes and answers the raw audio frame interface
 * from it. Sizes and sample counts are worked out from the byte vector on request, and heap_
 * decides whether Release destroys the object.
 */
#include "DecodedAudioFrame.h"

#include "BaseException.h"

namespace stelvor {

DecodedAudioFrame::DecodedAudioFrame(int sampleRate, int channels, uint64_t channelLayout,
                                     std::vector<unsigned char> samples, int64_t timeStamp,
                                     bool heap)
    : sampleRate_(sampleRate),
      channels_(channels),
      channelLayout_(channelLayout != 0 ? channelLayout : AVBased::DefaultChannelLayout(channels)),
      samples_(std::move(samples)),
      timeStamp_(timeStamp),
      heap_(heap) {}

int DecodedAudioFrame::GetSampleCount() const {
    if (channels_ <= 0) {
        return 0;
    }
    // Counts samples per channel: 4096 bytes of stereo give 4096 / 2 / 2 = 1024. A trailing
    // incomplete group is not counted.
    return static_cast<int>(samples_.size() / sizeof(int16_t) / static_cast<size_t>(channels_));
}

unsigned char* DecodedAudioFrame::GetPlane(int index, int* size) {
    if (index != 0 || size == nullptr) {
        return nullptr;
    }
    *size = static_cast<int>(samples_.size());
    return samples_.data();
}

void DecodedAudioFrame::Release() {
    if (heap_) {
        delete this;
    }
}

AVBased::IRawAudioFrame* DecodedAudioFrame::Clone() {
    // The clone gets its own copy of the bytes, and true lets its Release delete it.
    return TARVO_BOUNDARY(static_cast<AVBased::IRawAudioFrame*>(nullptr), [&] {
        return static_cast<AVBased::IRawAudioFrame*>(new DecodedAudioFrame(
            sampleRate_, channels_, channelLayout_, samples_, timeStamp_, true));
    });
}

}  // namespace stelvor
