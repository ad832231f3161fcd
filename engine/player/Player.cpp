/*
 * Turns each call of the player interface into an operation on the one open Playback and keeps the
 * state that callers see. Operations on the playback run inside ENGINE_CALL, whose first argument
 * is the result of a failed call, and reach the playback through a check that throws when none is
 * open. They are serialised by a recursive lock, so that one method may call another while holding
 * it. Open and Close also swap the playback pointer under a second, briefly held lock, which is
 * the only one a position query waits for.
 */
#include "Player.h"

#include <cstring>

#include "BaseException.h"
#include "EngineError.h"
#include "BoundaryCall.h"

namespace lumeran {
namespace {

// The sample format Open takes: signed 16-bit.
constexpr int kSampleFormatS16 = 3;
// The refusal text in Open spells out these limits, so it has to change along with them.
constexpr int kMaxChannels = 8;
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
// GetTrimFeature's one kind: the picture's time and duration.
constexpr int kTrimFeaturePicture = 1;

// Being noreturn, it can end a lambda that has to return a value, as in GetInterface.
[[noreturn]] void fail(int code, const std::string& reason) {
    throw enginecommon::EngineError(code, reason);
}

}  // namespace

// The callback slots are declared after playback_ and so are destroyed before it. Closing here
// ends the playback while the slots it was given still exist.
Player::~Player() {
    Close();
}

void* Player::GetInterface(const char* name) {
    return ENGINE_CALL(static_cast<void*>(nullptr), [&]() -> void* {
        if (name != nullptr && std::strcmp(name, AVBased::PLAYER_INTERFACE_ADVANCED) == 0) {
            // The cast must come before the pointer turns into void*: with two base classes, the
            // address of this one can differ from that of the object, and void* no longer knows
            // the type.
            return static_cast<AVBased::IPlayerAdvanced*>(this);
        }
        fail(ERR_NO_INTERFACE, name != nullptr ? name : "");
    });
}

void Player::Release() {
    // The object must have come from new, and nothing may touch it after this.
    delete this;
}

// Call it with mutex_ held and use the reference only under that lock, since Close destroys the
// object behind it.
Playback& Player::opened() {
    if (!playback_) {
        fail(ERR_BAD_STATE, "The player has no source open");
    }
    return *playback_;
}

bool Player::change(void (Playback::*operation)(), int state) {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        (opened().*operation)();
        // Set only once the operation has returned, so one that throws leaves the former state
        // standing.
        state_ = state;
        return true;
    });
}

bool Player::Open(int channels, int sampleRate, int sampleFormat, int reserved, int mode) {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (source_ == nullptr) {
            fail(ERR_EMPTY_OBJECT, "No source to open");
        }
        if (channels < 1 || channels > kMaxChannels || sampleRate < kMinSampleRate ||
            sampleRate > kMaxSampleRate || sampleFormat != kSampleFormatS16) {
            fail(ERR_BAD_PARAM, "The player plays 16-bit sound of 1 to 8 channels at 8 to 192 kHz");
        }
        // The parameters are checked before this, so a refused Open, say with 9 channels, leaves
        // the present playback running. If building the new one fails after this, the player is
        // left without a source.
        Close();
        SoundFormat format;
        format.channels = channels;
        format.sampleRate = sampleRate;
        // Built before playbackMutex_ is taken, so GetPosition does not wait while a source opens.
        auto playback = std::make_unique<Playback>(source_, format, video_, audio_);
        {
            std::lock_guard<std::mutex> swap(playbackMutex_);
            playback_ = std::move(playback);
        }
        state_ = AVBased::PLAYER_STOPPED;
        return true;
    });
}

void Player::Close() {
    ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Takes the playback out under the short lock and destroys it after that lock is released.
        // A GetPosition that comes meanwhile finds no playback and returns 0 instead of waiting
        // for the teardown.
        std::unique_ptr<Playback> closing;
        {
            std::lock_guard<std::mutex> swap(playbackMutex_);
            closing = std::move(playback_);
        }
        state_ = AVBased::PLAYER_NO_SOURCE;
        closing.reset();
        return true;
    });
}

bool Player::Play() {
    return change(&Playback::play, AVBased::PLAYER_PLAYING);
}

bool Player::Pause() {
    return change(&Playback::pause, AVBased::PLAYER_PAUSED);
}

bool Player::Stop() {
    return change(&Playback::stop, AVBased::PLAYER_STOPPED);
}

bool Player::Seek(uint32_t timeMs) {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return opened().seek(timeMs);
    });
}

bool Player::Refresh() {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!opened().refresh()) {
            fail(ERR_EMPTY_OBJECT, "No picture has been shown yet");
        }
        return true;
    });
}

bool Player::IsEndOfMedia() {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Having no playback is a plain false here, not an error as in the other operations.
        return playback_ && playback_->endOfMedia();
    });
}

// The slot belongs to the player and not to a playback, so a callback may be set before Open and
// stays set across sources.
void Player::SetAudioCallback(AVBased::PlayerAudioCallback callback, void* user) {
    audio_.set(callback, user);
    GetTarvoException()->Clear();
}

void Player::SetVideoCallback(AVBased::PlayerVideoCallback callback, void* user) {
    video_.set(callback, user);
    GetTarvoException()->Clear();
}

uint32_t Player::GetPosition() {
    return ENGINE_CALL(0u, [&] {
        // Close needs this lock to take the pointer away, so the playback cannot be destroyed
        // during the read.
        std::lock_guard<std::mutex> lock(playbackMutex_);
        return playback_ ? playback_->position() : 0u;
    });
}

bool Player::GetCurrentFrame(AVBased::IRawVideoFrame** frame) {
    return ENGINE_CALL(false, [&] {
        if (frame == nullptr) {
            fail(ERR_BAD_POINTER, "Bad pointer");
        }
        *frame = nullptr;
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        *frame = opened().currentFrame();
        if (*frame == nullptr) {
            fail(ERR_EMPTY_OBJECT, "No picture has been shown yet");
        }
        return true;
    });
}

void Player::SetAVSource(AVBased::IAVSource* source) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Setting the same source again keeps the playback open.
    if (source != source_) {
        // The old source may go once this returns: nothing reads it any more.
        Close();
    }
    source_ = source;
    GetTarvoException()->Clear();
}

AVBased::IAVSource* Player::GetAVSource() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    GetTarvoException()->Clear();
    return source_;
}

bool Player::step(bool (Playback::*operation)(), const char* refusal) {
    return ENGINE_CALL(false, [&] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const bool stepped = (opened().*operation)();
        // Set before the result is looked at: a step that finds no picture still leaves the player
        // paused.
        state_ = AVBased::PLAYER_PAUSED;
        if (!stepped) {
            fail(ERR_END_OF_DATA, refusal);
        }
        return true;
    });
}

bool Player::NextFrame() {
    return step(&Playback::nextFrame, "No picture after the current one");
}

bool Player::PreviousFrame() {
    return step(&Playback::previousFrame, "No picture before the current one");
}

bool Player::GetTrimFeature(int kind, int& first, int& second) {
    return ENGINE_CALL(false, [&] {
        if (kind != kTrimFeaturePicture) {
            fail(ERR_BAD_PARAM, "Unknown trim feature kind " + std::to_string(kind));
        }
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!opened().currentTimes(&first, &second)) {
            fail(ERR_EMPTY_OBJECT, "No picture has been shown yet");
        }
        return true;
    });
}

}  // namespace lumeran
