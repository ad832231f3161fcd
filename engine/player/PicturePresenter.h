// The video output of the player: a thread that hands each picture to the
// owner's video callback when the clock reaches its time, drops pictures
// that come too late (the next one is already due), and shows at once what
// a seek, a step or Refresh asks for while playback stands still.
//
// Waits on the state's condition (no CPU) while paused, at the end, or
// until the next picture is due. The callback runs on this thread only,
// with the state's lock released.
#pragma once

#include <atomic>
#include <thread>

#include "AVBased/player.h"
#include "CallbackSlot.h"
#include "PlaybackState.h"

namespace lumeran {

using VideoCallbackSlot = CallbackSlot<AVBased::PlayerVideoCallback>;

class PicturePresenter {
public:
    PicturePresenter(PlaybackState& state, VideoCallbackSlot& callback);
    // Joins the thread; the state must say quit by then.
    ~PicturePresenter();
    PicturePresenter(const PicturePresenter&) = delete;
    PicturePresenter& operator=(const PicturePresenter&) = delete;

    // Pictures handed to the callback, and pictures dropped as late.
    long presented() const { return presented_; }
    long dropped() const { return dropped_; }

private:
    void run();
    // Under the lock: the picture to show now, or null after waiting.
    PicturePtr next(std::unique_lock<std::mutex>& lock);

    PlaybackState& state_;
    VideoCallbackSlot& callback_;
    std::atomic<long> presented_{0};
    std::atomic<long> dropped_{0};
    std::thread thread_;
};

}  // namespace lumeran
