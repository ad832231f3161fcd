// A scripted stand-in for the player library's player, for the widget
// tests: it keeps the player's states as the library does (Open -> stopped,
// Play -> playing, Pause -> paused, Stop -> stopped, Close -> no source), a
// position the test sets or a seek moves, and calls the owner's callbacks
// on a thread of its own when the test presents a picture or plays samples
// (as the library calls them on its threads). Every call is counted.
//
// Installed behind the views with PlayerView::SetPlayerFactory(FakePlayer::
// create); FakePlayer::last() is the player the last view made.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "AVBased/player.h"

namespace AVBased {
class CRawVideoFrame;
}

class FakePlayer final : public AVBased::IPlayer, public AVBased::IPlayerAdvanced {
public:
    // The factory the views take; remembers the player as last().
    static AVBased::IPlayer* create();
    static FakePlayer* last();
    // A source pointer Open accepts; never read.
    static AVBased::IAVSource* anySource();

    FakePlayer();

    // ---- IPlayer ----
    void* GetInterface(const char* name) override;
    void Release() override;
    bool Open(int channels, int sampleRate, int sampleFormat, int reserved, int mode) override;
    void Close() override;
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    bool Seek(uint32_t timeMs) override;
    int GetState() override { return state.load(); }
    bool Refresh() override;
    bool IsEndOfMedia() override { return endOfMedia.load(); }
    void SetAudioCallback(AVBased::PlayerAudioCallback callback, void* user) override;
    void SetVideoCallback(AVBased::PlayerVideoCallback callback, void* user) override;
    uint32_t GetPosition() override { return position.load(); }
    bool GetCurrentFrame(AVBased::IRawVideoFrame** frame) override;
    void SetAVSource(AVBased::IAVSource* source) override { this->source = source; }
    AVBased::IAVSource* GetAVSource() override { return source; }

    // ---- IPlayerAdvanced ----
    bool NextFrame() override { return false; }
    bool PreviousFrame() override { return false; }
    bool GetTrimFeature(int, int& first, int& second) override;

    // The picture GetCurrentFrame copies and Refresh presents (not owned;
    // it must outlive its use).
    void setPicture(AVBased::IRawVideoFrame* frame) { picture = frame; }
    // Runs the video callback with frame on another thread and waits for
    // it; the callback's result, or -1 without a callback.
    int present(AVBased::IRawVideoFrame* frame);
    // Runs the audio callback with the samples on another thread and waits.
    void playSamples(std::vector<int16_t>& samples);

    std::atomic<int> state{AVBased::PLAYER_NO_SOURCE};
    std::atomic<uint32_t> position{0};
    std::atomic<bool> endOfMedia{false};
    // A refused seek leaves the position as it is.
    std::atomic<bool> refuseSeeks{false};
    AVBased::IAVSource* source = nullptr;
    AVBased::IRawVideoFrame* picture = nullptr;

    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> plays{0};
    std::atomic<int> pauses{0};
    std::atomic<int> refreshes{0};
    std::vector<uint32_t> seeks;
    int openArguments[5] = {};

private:
    std::mutex m_callbackMutex;
    AVBased::PlayerVideoCallback m_video = nullptr;
    void* m_videoUser = nullptr;
    AVBased::PlayerAudioCallback m_audio = nullptr;
    void* m_audioUser = nullptr;
};
