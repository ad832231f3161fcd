/*
 * Implements a scriptable player that records the calls made to it and keeps a simple playback
 * state instead of decoding media. Open needs a source and moves the state out of
 * PLAYER_NO_SOURCE; until then Play, Pause, Stop and Seek fail. Pictures and samples reach the
 * registered callbacks through a short-lived worker thread that is joined before the call returns.
 * A mutex shared with the callback setters keeps a callback from being replaced while it runs.
 */
#include "FakePlayer.h"

#include <cstring>
#include <thread>

namespace {

std::atomic<FakePlayer*> g_last{nullptr};

}  // namespace

AVBased::IPlayer* FakePlayer::create() {
    auto* player = new FakePlayer;
    g_last = player;
    return player;
}

FakePlayer* FakePlayer::last() {
    return g_last.load();
}

// The address of a static int gives a non-null pointer that is the same on every call. No source
// object lies behind it, so it may be compared or stored but never dereferenced.
AVBased::IAVSource* FakePlayer::anySource() {
    static int token = 0;
    return reinterpret_cast<AVBased::IAVSource*>(&token);
}

FakePlayer::FakePlayer() = default;

void* FakePlayer::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::PLAYER_INTERFACE_ADVANCED) == 0) {
        return static_cast<AVBased::IPlayerAdvanced*>(this);
    }
    return nullptr;
}

void FakePlayer::Release() {
    // compare_exchange_strong overwrites its first argument on a mismatch, so it needs a copy of
    // this. g_last is cleared only if it still points here; a player created later stays
    // registered.
    FakePlayer* self = this;
    g_last.compare_exchange_strong(self, nullptr);
    delete this;
}

bool FakePlayer::Open(int channels, int sampleRate, int sampleFormat, int reserved, int mode) {
    ++opens;
    // The arguments are recorded before the source check, so a failed Open can be inspected too.
    const int arguments[5] = {channels, sampleRate, sampleFormat, reserved, mode};
    std::memcpy(openArguments, arguments, sizeof(arguments));
    if (source == nullptr) {
        return false;
    }
    state = AVBased::PLAYER_STOPPED;
    return true;
}

void FakePlayer::Close() {
    ++closes;
    state = AVBased::PLAYER_NO_SOURCE;
    endOfMedia = false;
}

bool FakePlayer::Play() {
    ++plays;
    if (state == AVBased::PLAYER_NO_SOURCE) {
        return false;
    }
    state = AVBased::PLAYER_PLAYING;
    return true;
}

bool FakePlayer::Pause() {
    ++pauses;
    if (state == AVBased::PLAYER_NO_SOURCE) {
        return false;
    }
    state = AVBased::PLAYER_PAUSED;
    return true;
}

bool FakePlayer::Stop() {
    if (state == AVBased::PLAYER_NO_SOURCE) {
        return false;
    }
    state = AVBased::PLAYER_STOPPED;
    return true;
}

bool FakePlayer::Seek(uint32_t timeMs) {
    // Refused seeks are recorded as well, but leave position unchanged.
    seeks.push_back(timeMs);
    if (refuseSeeks || state == AVBased::PLAYER_NO_SOURCE) {
        return false;
    }
    position = timeMs;
    return true;
}

bool FakePlayer::Refresh() {
    ++refreshes;
    if (picture == nullptr) {
        return false;
    }
    // The library presents on its own thread, not the caller's.
    present(picture);
    return true;
}

void FakePlayer::SetAudioCallback(AVBased::PlayerAudioCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_audio = callback;
    m_audioUser = user;
}

void FakePlayer::SetVideoCallback(AVBased::PlayerVideoCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_video = callback;
    m_videoUser = user;
}

bool FakePlayer::GetCurrentFrame(AVBased::IRawVideoFrame** frame) {
    *frame = picture != nullptr ? picture->Clone() : nullptr;
    return *frame != nullptr;
}

bool FakePlayer::GetTrimFeature(int, int& first, int& second) {
    first = static_cast<int>(position.load());
    second = 0;
    return true;
}

// Returns the callback's result, or -1 if none is set. The callback runs with m_callbackMutex
// held, so it must not call a callback setter, and it must not wait for the calling thread, which
// is blocked in join.
int FakePlayer::present(AVBased::IRawVideoFrame* frame) {
    int result = -1;
    std::thread worker([&] {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (m_video != nullptr) {
            result = m_video(m_videoUser, frame);
        }
    });
    worker.join();
    return result;
}

void FakePlayer::playSamples(std::vector<int16_t>& samples) {
    std::thread worker([&] {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (m_audio != nullptr) {
            // The length is in bytes, two for each int16_t: 4 samples are passed as 8. The
            // callback gets the caller's own buffer, so anything it writes there is visible after
            // the join.
            m_audio(m_audioUser, samples.data(), static_cast<int>(samples.size() * 2), 44100, 2, 0);
        }
    });
    worker.join();
}
