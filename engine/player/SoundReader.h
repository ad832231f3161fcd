// The sound side of the player: reads the source's sound, brings it to the
// format Open asked for (signed 16-bit interleaved, its rate and channels)
// with libswresample, and queues it in blocks stamped with their time.
//
// readNext runs on the reading thread only (and once in Open, before the
// thread starts); store under the state's lock.
#pragma once

#include <cstdint>

#include "AvHandles.h"
#include "ReadingSide.h"

namespace lumeran {

// The sound the player hands on: interleaved signed 16-bit samples.
struct SoundFormat {
    int channels = 2;
    int sampleRate = 44100;

    int bytesPerSecond() const { return channels * sampleRate * 2; }
};

class SoundReader final : public ReadingSide {
public:
    SoundReader(AVBased::IAVSource* source, SoundFormat format);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    bool wantsMore(const PlaybackState& state) const override;
    bool readNext(uint64_t serial) override;
    void store(PlaybackState& state, bool read) override;

private:
    // Readies the resampler for input of this rate and channel mask.
    void prepare(int rate, int channels, uint64_t mask);
    bool convert(AVBased::IRawAudioFrame* frame, double timeMs);

    AVBased::IAVSource* source_;
    SoundFormat format_;
    enginecommon::SwrContextPtr resampler_;
    int inRate_ = 0;
    int inChannels_ = 0;
    uint64_t inMask_ = 0;
    uint64_t serial_ = 0;
    double nextTimeMs_ = 0.0;  // for sound that comes without a time
    SoundBlock inHand_;
    bool holding_ = false;
};

}  // namespace lumeran
