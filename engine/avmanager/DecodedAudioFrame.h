// A block of decoded audio handed out by the engine's sources behind the
// media libraries' raw audio frame interface: signed 16-bit samples
// (sample format 3), all channels interleaved in one plane, at the stream's
// own rate and channel count. Time stamps are in units of 100 ns from the
// start of the source.
//
// Frames a source hands out are the source's (Release does nothing); frames
// made by Clone are deleted by Release. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "AVBased/rawframe.h"

namespace stelvor {

class DecodedAudioFrame final : public AVBased::IRawAudioFrame {
public:
    static constexpr int kSampleFormatS16 = 3;
    static constexpr int64_t kTimeUnitsPerSecond = 10000000;

    // samples: interleaved signed 16-bit samples of channels channels.
    DecodedAudioFrame(int sampleRate, int channels, uint64_t channelLayout,
                      std::vector<unsigned char> samples, int64_t timeStamp, bool heap);

    int GetSampleFormat() const override { return kSampleFormatS16; }
    int GetSampleRate() const override { return sampleRate_; }
    int GetChannels() const override { return channels_; }
    uint64_t GetChannelLayout() const override { return channelLayout_; }
    bool IsPacked() const override { return true; }
    bool GetFlag() const override { return false; }
    int GetSampleCount() const override;
    unsigned char* GetPlane(int index, int* size) override;
    int64_t GetTimeStamp() const override { return timeStamp_; }
    void SetTimeStamp(int64_t timeStamp) override { timeStamp_ = timeStamp; }
    void Release() override;
    AVBased::IRawAudioFrame* Clone() override;

private:
    int sampleRate_;
    int channels_;
    uint64_t channelLayout_;
    std::vector<unsigned char> samples_;
    int64_t timeStamp_;
    bool heap_;
};

}  // namespace stelvor
