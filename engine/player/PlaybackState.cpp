/*
 * Queue, position and clock bookkeeping shared by the reading, presenting and controlling threads,
 * which call it with the state's mutex held.
 */
#include "PlaybackState.h"

#include <algorithm>
#include <cmath>

namespace lumeran {

int64_t PlaybackState::position() const {
    if (!videoFinished()) {
        return positionMs;
    }
    double now = clock.now();
    // Sound that has run out caps the clock: with the last picture at 9960, clock 10200 and sound
    // end 10100, the position is 10100.
    if (audioEnded && sounds.empty() && std::isfinite(soundEndMs)) {
        now = std::min(now, soundEndMs);
    }
    return std::max<int64_t>(positionMs, static_cast<int64_t>(std::max(0.0, now)));
}

// Leaves current and positionMs alone, so the picture shown survives a seek.
void PlaybackState::newGeneration() {
    ++serial;
    pictures.clear();
    sounds.clear();
    queuedSoundMs = 0.0;
    videoEnded = false;
    audioEnded = false;
    pending.reset();
    presentNext = false;
    refresh = false;
    clockHeld = false;
    warmingUp = false;
    soundEndMs = -std::numeric_limits<double>::infinity();
}

void PlaybackState::makeCurrent(const PicturePtr& picture) {
    current = picture;
    positionMs = picture->timeMs;
}

void PlaybackState::releaseClock(double timeMs) {
    clockHeld = false;
    warmingUp = false;
    clock.set(timeMs, playing);
}

void PlaybackState::pushSound(SoundBlock block) {
    queuedSoundMs += block.durationMs;
    sounds.push_back(std::move(block));
}

SoundBlock PlaybackState::popSound() {
    // The queue must not be empty here.
    SoundBlock block = std::move(sounds.front());
    sounds.pop_front();
    // An empty queue resets the sum to exactly zero, so rounding errors cannot build up.
    queuedSoundMs = sounds.empty() ? 0.0 : std::max(0.0, queuedSoundMs - block.durationMs);
    return block;
}

}  // namespace lumeran
