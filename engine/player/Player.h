// The player of CreatePlayer (AVBased/player.h): the states and the
// interface boundary over one Playback per opened source.
//
// States: no source before Open and after Close; Open stands stopped at the
// start; Play, Pause, Stop move between playing, paused and stopped; a step
// pauses. GetState and GetPosition may come from any thread (the state is
// atomic, the position read under a lock of its own); the other
// operations come from the owner's thread, serialised by the player's own
// lock all the same.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "AVBased/player.h"
#include "CallbackSlot.h"
#include "Playback.h"

namespace lumeran {

class Player final : public AVBased::IPlayer, public AVBased::IPlayerAdvanced {
public:
    Player() = default;
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void* GetInterface(const char* name) override;
    void Release() override;
    bool Open(int channels, int sampleRate, int sampleFormat, int reserved, int mode) override;
    void Close() override;
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    bool Seek(uint32_t timeMs) override;
    int GetState() override { return state_; }
    bool Refresh() override;
    bool IsEndOfMedia() override;
    void SetAudioCallback(AVBased::PlayerAudioCallback callback, void* user) override;
    void SetVideoCallback(AVBased::PlayerVideoCallback callback, void* user) override;
    uint32_t GetPosition() override;
    bool GetCurrentFrame(AVBased::IRawVideoFrame** frame) override;
    void SetAVSource(AVBased::IAVSource* source) override;
    AVBased::IAVSource* GetAVSource() override;

    bool NextFrame() override;
    bool PreviousFrame() override;
    bool GetTrimFeature(int kind, int& first, int& second) override;

private:
    // The open playback; throws ERR_BAD_STATE without one.
    Playback& opened();
    // Runs a playback operation that leads to state.
    bool change(void (Playback::*operation)(), int state);
    // Runs a step (paused afterwards); refusal is the reason when it
    // finds no picture.
    bool step(bool (Playback::*operation)(), const char* refusal);

    std::recursive_mutex mutex_;
    AVBased::IAVSource* source_ = nullptr;
    // Replaced under both locks; GetPosition takes only playbackMutex_.
    std::mutex playbackMutex_;
    std::unique_ptr<Playback> playback_;
    std::atomic<int> state_{AVBased::PLAYER_NO_SOURCE};
    VideoCallbackSlot video_;
    AudioCallbackSlot audio_;
};

}  // namespace lumeran
