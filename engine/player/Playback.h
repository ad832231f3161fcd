// One opened source of the player and its threads:
//
//   source ──▶ PictureReader thread ──pictures──▶ PicturePresenter thread ──▶ video callback
//         └──▶ SoundReader thread ───sound──────▶ sound output ─────────────▶ audio callback
//                                                 (device, or silent)
//
// The operations come from the player's owner (one thread at a time);
// position and endOfMedia from any thread. Seeks and steps run in the
// caller's thread: they bump the generation, wait until no read is under
// way (one decode at most), seek the source and let the readers go on; no
// callback ever runs on the caller's thread.
//
// Failures throw CBaseException or EngineError (the player's boundary
// turns them into the thread's error object).
#pragma once

#include <memory>
#include <thread>

#include "AVBased/avsource.h"
#include "PicturePresenter.h"
#include "PictureReader.h"
#include "PlaybackState.h"
#include "SoundOutput.h"
#include "SoundReader.h"

namespace lumeran {

class Playback {
public:
    // Positions source at its start, reads its first picture and sound
    // (ERR_EMPTY_OBJECT when it delivers neither) and starts the threads,
    // standing there.
    Playback(AVBased::IAVSource* source, SoundFormat format, VideoCallbackSlot& video,
             AudioCallbackSlot& audio);
    // Ends the threads (waiting for a read or callback under way).
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    void play();
    void pause();
    // Pauses and goes back to the start, showing nothing.
    void stop();
    // Positions at timeMs; while not playing, the picture there is shown.
    // False (error object set) when the source refuses.
    bool seek(uint32_t timeMs);
    // One picture forward / backward, paused and shown; false at the end /
    // at the start.
    bool nextFrame();
    bool previousFrame();
    // Shows the current picture again; false when none was shown.
    bool refresh();

    // A copy of the current picture (owned by the caller), or null.
    AVBased::IRawVideoFrame* currentFrame();
    // The current picture's time and duration in milliseconds; false when
    // none was shown.
    bool currentTimes(int* timeMs, int* durationMs);
    uint32_t position();
    bool endOfMedia();

private:
    // Under no lock. Starts a new generation at timeMs; show: the picture
    // there is shown while not playing.
    bool seekSource(uint32_t timeMs, bool show);
    void wakeAll(std::unique_lock<std::mutex>& lock);
    void startOutput(SoundFormat format, AudioCallbackSlot& audio);
    void pauseLocked();

    AVBased::IAVSource* source_;
    PlaybackState state_;
    PictureReader pictures_;
    SoundReader sounds_;
    std::unique_ptr<SoundOutput> output_;
    std::unique_ptr<PicturePresenter> presenter_;
    std::thread pictureThread_;
    std::thread soundThread_;
};

}  // namespace lumeran
