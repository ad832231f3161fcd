/*
 * Plays sound without a device: a thread takes each block when the clock reaches it and gives it
 * to the callback, releasing the state's lock for that call.
 */
#include "SilentSoundOutput.h"

#include <chrono>

#include "TarvoRuntime.h"

namespace lumeran {

// The thread starts inside the initialiser list, so thread_ must stay the last member: run uses
// the ones before it.
SilentSoundOutput::SilentSoundOutput(PlaybackState& state, AudioCallbackSlot& callback,
                                     SoundFormat format)
    : state_(state), callback_(callback), format_(format), thread_([this] { run(); }) {}

SilentSoundOutput::~SilentSoundOutput() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SilentSoundOutput::run() {
    std::unique_lock<std::mutex> lock(state_.mutex);
    while (!state_.quit) {
        SoundBlock block;
        double waitMs = 0.0;
        switch (nextSound(state_, true, true, &block, &waitMs)) {
            case SoundTake::None:
                state_.changed.wait(lock);
                break;
            case SoundTake::Later:
                // A change such as a seek or pause ends this wait early, and the loop then asks
                // nextSound afresh.
                state_.changed.wait_for(lock, std::chrono::duration<double, std::milli>(waitMs));
                break;
            case SoundTake::Taken:
                lock.unlock();
                offerSound(callback_, block, format_);
                lock.lock();
                break;
        }
    }
    lock.unlock();
    ReleaseTarvoException();
}

}  // namespace lumeran
