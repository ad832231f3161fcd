// The player of liblumeran.so: plays a raw AV source, hands each picture to
// its owner's video callback and each block of samples to its audio callback
// before output.
//
// Made by CreatePlayer, owned by the caller and released with Release (which
// closes it). Operations come from the owner's thread, except GetPosition
// and GetState, which any thread may call. Both callbacks run on the
// player's own threads, never on the caller's. Failures follow the
// convention of avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoRuntime.h"
#include "rawframe.h"

namespace AVBased {

class IAVSource;

// GetInterface name of IPlayerAdvanced.
constexpr const char* PLAYER_INTERFACE_ADVANCED = "IPlayerAdvancedName";

enum PlayerState : int {
    PLAYER_PLAYING = 0,
    PLAYER_PAUSED = 1,
    PLAYER_NO_SOURCE = 2,  // before Open and after Close
    PLAYER_STOPPED = 3,
};

// Called for every picture presented, with frame lent for the call. The owner
// draws it (BeginFrame ... EndFrame of its driver) and returns EndFrame's
// result (non-zero: shown).
typedef int (*PlayerVideoCallback)(void* user, IRawVideoFrame* frame);
// Called with each block of interleaved signed 16-bit samples before output;
// the owner may change them in place.
typedef void (*PlayerAudioCallback)(void* user, int16_t* samples, int byteCount, int sampleRate,
                                    int channels, int reserved);

class IPlayer {
public:
    // A further interface by name (PLAYER_INTERFACE_ADVANCED), not owned,
    // valid while the player lives; null when there is none.
    virtual void* GetInterface(const char* name) = 0;
    virtual void Release() = 0;
    // Opens the source set by SetAVSource with the audio output format:
    // channels, sample rate in Hz, sample format (3: signed 16-bit, what the
    // audio callback receives); reserved is 0 and mode 3.
    virtual bool Open(int channels, int sampleRate, int sampleFormat, int reserved, int mode) = 0;
    // Closes the source: PLAYER_NO_SOURCE.
    virtual void Close() = 0;
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    // Stops and keeps the source: PLAYER_STOPPED.
    virtual bool Stop() = 0;
    // Positions at timeMs of the source; false when refused.
    virtual bool Seek(uint32_t timeMs) = 0;
    virtual int GetState() = 0;
    // Presents the current picture again (through the video callback).
    virtual bool Refresh() = 0;
    virtual bool IsEndOfMedia() = 0;
    // Registers the callbacks (null removes one); user is handed back.
    virtual void SetAudioCallback(PlayerAudioCallback callback, void* user) = 0;
    virtual void SetVideoCallback(PlayerVideoCallback callback, void* user) = 0;
    // Milliseconds of the source.
    virtual uint32_t GetPosition() = 0;
    // A copy of the current picture, owned by the caller (Release), into
    // *frame; false (and *frame null) when there is none.
    virtual bool GetCurrentFrame(IRawVideoFrame** frame) = 0;
    // The source to open next (not owned: it must outlive its use by the
    // player, until Close or another SetAVSource). Another source than the
    // one set closes the player first (PLAYER_NO_SOURCE); Open starts at
    // the source's start, wherever an earlier use left it.
    virtual void SetAVSource(IAVSource* source) = 0;
    virtual IAVSource* GetAVSource() = 0;
};

// Frame stepping and cut points (PLAYER_INTERFACE_ADVANCED).
class IPlayerAdvanced {
public:
    // One picture forward (backward), paused; false at the end (start).
    virtual bool NextFrame() = 0;
    virtual bool PreviousFrame() = 0;
    // Two values that locate the current picture exactly, for cuts at it
    // (the edit timeline's trim features); kind is 1.
    virtual bool GetTrimFeature(int kind, int& first, int& second) = 0;
};

}  // namespace AVBased

// A new player without a source, owned by the caller (Release). Null on
// failure.
TARVO_EXPORT AVBased::IPlayer* CreatePlayer();
