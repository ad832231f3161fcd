// The object that feeds an audio device: it lives on the sound output's
// own Qt thread (QAudioOutput needs the event loop of the thread it lives
// in) and, every few milliseconds while playing, hands the queued blocks to
// the audio callback and writes them to the device (push mode). The clock
// runs by itself from where Play or a seek placed it (the device plays
// from then on in real time) and follows the device when the two drift
// apart (SoundPump::followDevice).
//
// Should the device fail while playing, the pump goes on without it: blocks
// are handed to the callback when the clock reaches them and the clock runs
// on its own. Its timer stops while paused or idle; wake starts it again.
#pragma once

#include <QAudioOutput>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

#include "SoundOutput.h"

namespace lumeran {

class SoundPump : public QObject {
    Q_OBJECT
public:
    SoundPump(PlaybackState& state, AudioCallbackSlot& callback, SoundFormat format);
    ~SoundPump() override;

public slots:
    // Opens the default device for the format; false when there is none or
    // it does not take the format.
    bool start();
    // Checks the state again (play, pause, seek, quit).
    void wake();
    // Closes the device.
    void shutdown();

private slots:
    void tick();

private:
    // Under the state's lock.
    void restartDevice();
    void feedDevice(std::unique_lock<std::mutex>& lock);
    void feedByClock(std::unique_lock<std::mutex>& lock);
    // Keeps the clock with the device; takenMs: the end of what it has
    // taken; holding: it still holds sound to play.
    void followDevice(double takenMs, bool holding);
    bool deviceFailed() const;

    PlaybackState& state_;
    AudioCallbackSlot& callback_;
    SoundFormat format_;
    QTimer timer_;
    std::unique_ptr<QAudioOutput> output_;
    QIODevice* device_ = nullptr;  // the output's
    bool failed_ = false;
    // The device starts (again): what the clock left behind is skipped.
    bool starting_ = true;
    uint64_t serial_ = 0;
    // The block being written: its bytes, how many went out, its time.
    std::vector<char> pending_;
    size_t pendingOffset_ = 0;
    double pendingTimeMs_ = 0.0;
    // Source time of the end of what was written to the device; NaN when
    // nothing was written since the last restart.
    double writtenEndMs_;
    // Source time up to which the device has taken the sound written (what
    // it holds no more), and when it last took some; NaN after a restart.
    double takenMs_;
    std::chrono::steady_clock::time_point takenAt_;
};

}  // namespace lumeran
