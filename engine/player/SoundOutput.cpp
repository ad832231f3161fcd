/*
 * Decides which queued sound block is output next and when, and passes blocks to the audio
 * callback. Taking or dropping a block wakes the waiting threads, as the queue then has room for
 * the reader.
 */
#include "SoundOutput.h"

namespace lumeran {

SoundTake nextSound(PlaybackState& state, bool pacedByClock, bool dropBehind, SoundBlock* block,
                    double* waitMs) {
    if (!state.playing) {
        return SoundTake::None;
    }
    if (state.clockHeld) {
        // A held clock belongs to the next picture; sound may start it only when no picture is
        // left.
        if (state.sounds.empty() || !state.videoFinished()) {
            return SoundTake::None;
        }
        state.releaseClock(state.sounds.front().timeMs);
    }
    const double now = state.clock.now();
    while ((pacedByClock || dropBehind) && !state.sounds.empty()) {
        const SoundBlock& head = state.sounds.front();
        // With the clock at 1150, a block from 1000 to 1020 ends before 1050 and is dropped; at
        // 1110 the limit is 1010 and it stays.
        if (head.timeMs + head.durationMs >= now - PlaybackState::kStaleSoundMs) {
            break;
        }
        state.popSound();
        state.changed.notify_all();
    }
    if (state.sounds.empty()) {
        return SoundTake::None;
    }
    if (pacedByClock && state.sounds.front().timeMs > now) {
        *waitMs = state.sounds.front().timeMs - now;
        return SoundTake::Later;
    }
    *block = state.popSound();
    // The end of media is judged by this: the clock must reach it after the queue has run empty.
    state.soundEndMs = block->timeMs + block->durationMs;
    state.changed.notify_all();
    return SoundTake::Taken;
}

void offerSound(AudioCallbackSlot& callback, SoundBlock& block, const SoundFormat& format) {
    if (block.samples.empty()) {
        return;
    }
    callback.call(block.samples.data(), static_cast<int>(block.samples.size() * sizeof(int16_t)),
                  format.sampleRate, format.channels, 0);
}

}  // namespace lumeran
