// The sound output on the default audio device through Qt Multimedia:
// 16-bit samples at the rate and channels Open asked for, on a Qt thread of
// its own that runs the device's event loop (SoundPump.h). The device sets
// the player's clock.
#pragma once

#include <QThread>
#include <memory>

#include "SoundOutput.h"

namespace lumeran {

class SoundPump;

class QtSoundOutput final : public SoundOutput {
public:
    // An output on the default device, or null when this process cannot
    // play sound through Qt: no QCoreApplication (no event loop for the
    // device), no device, or a device that does not take the format.
    static std::unique_ptr<QtSoundOutput> open(PlaybackState& state, AudioCallbackSlot& callback,
                                               SoundFormat format);
    // Closes the device and ends the thread. Not to be called with the
    // state's lock held.
    ~QtSoundOutput() override;

    void wake() override;

private:
    QtSoundOutput() = default;

    std::unique_ptr<QThread> thread_;
    SoundPump* pump_ = nullptr;  // lives on thread_; deleted once it ended
};

}  // namespace lumeran
