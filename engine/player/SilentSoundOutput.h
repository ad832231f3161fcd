// The sound output without a device (no audio device, no Qt application,
// a headless machine): a thread that hands each block to the audio callback
// when the clock reaches its time and outputs nothing. The clock runs on
// its own, so playback keeps real time all the same.
#pragma once

#include <thread>

#include "SoundOutput.h"

namespace lumeran {

class SilentSoundOutput final : public SoundOutput {
public:
    SilentSoundOutput(PlaybackState& state, AudioCallbackSlot& callback, SoundFormat format);
    // Joins the thread; the state must say quit by then.
    ~SilentSoundOutput() override;

private:
    void run();

    PlaybackState& state_;
    AudioCallbackSlot& callback_;
    SoundFormat format_;
    std::thread thread_;
};

}  // namespace lumeran
