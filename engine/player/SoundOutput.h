// Where the player's sound goes: an audio device through Qt Multimedia
// (QtSoundOutput.h), or nowhere while the clock keeps real time
// (SilentSoundOutput.h). Both hand each block to the owner's audio callback
// before it is output, on the output's own thread.
//
// nextSound is the rule both follow for taking the next block from the
// state's queue.
#pragma once

#include <cstdint>

#include "AVBased/player.h"
#include "CallbackSlot.h"
#include "PlaybackState.h"
#include "SoundReader.h"

namespace lumeran {

using AudioCallbackSlot = CallbackSlot<AVBased::PlayerAudioCallback>;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // The state changed in a way the output may wait for (play, pause, seek,
    // step, quit). Any thread.
    virtual void wake() {}
};

enum class SoundTake {
    None,   // nothing to play now (paused, held, or the queue is empty)
    Later,  // the head block is due in *waitMs (only when paced by the clock)
    Taken,  // *block is the next block to output
};

// Under the state's lock. Lets a held clock run from the head block when
// no picture will; drops blocks the clock has left behind (always when
// pacedByClock, else only when dropBehind: a device paces itself and only
// skips what a seek or step left behind when it starts again); then takes
// the head block, at once or (pacedByClock) once the clock reaches its
// time.
SoundTake nextSound(PlaybackState& state, bool pacedByClock, bool dropBehind, SoundBlock* block,
                    double* waitMs);

// Hands block to the audio callback (without the state's lock).
void offerSound(AudioCallbackSlot& callback, SoundBlock& block, const SoundFormat& format);

}  // namespace lumeran
