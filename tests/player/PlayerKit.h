// What the player tests share: a player, a source opened from a file, and a
// watcher that records what the player's callbacks receive.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AVBased.h"
#include "EngineHandles.h"

namespace PlayerKit {

using PlayerPtr = std::unique_ptr<AVBased::IPlayer, EngineHandles::ReleaseObject>;
using Clock = std::chrono::steady_clock;

// A source of a media file or ".seix" timeline, with what it was made from.
struct OpenedSource {
    EngineHandles::ManagerPtr manager;
    EngineHandles::ImporterPtr importer;
    EngineHandles::SourcePtr source;

    ~OpenedSource();
};

// The source of path (its first video and sound stream, or a timeline's
// own); fails the test when it cannot be made. prepare, when given, sets
// the new manager up before it reads the file.
std::unique_ptr<OpenedSource> openSource(
    const std::string& path, const std::function<void(AVBased::IAVManager&)>& prepare = nullptr);

// A player with source set and opened for sound of channels at rate.
PlayerPtr openPlayer(AVBased::IAVSource* source, int channels = 2, int rate = 44100);

class Watcher {
public:
    struct Picture {
        int number = -1;  // the Counter fixture's number, -1 for other pictures
        int timeMs = 0;
        // Milliseconds of sound handed to the audio callback before it.
        double soundBeforeMs = 0.0;
    };
    struct Sound {
        int bytes = 0;
        int rate = 0;
        int channels = 0;
    };

    // Registers both callbacks on player (and removes them when destroyed).
    explicit Watcher(AVBased::IPlayer* player);
    ~Watcher();

    std::vector<Picture> pictures() const;
    std::vector<Sound> sounds() const;
    // The first channel of every sample received.
    std::vector<int16_t> samples() const;
    // The threads the callbacks ran on.
    std::set<std::thread::id> threads() const;
    // Waits until a picture past the first skip ones satisfies test.
    bool waitForPicture(size_t skip, const std::function<bool(const Picture&)>& test,
                        std::chrono::milliseconds patience = std::chrono::seconds(10));
    // The next picture shown after the skip already recorded.
    Picture nextPicture(size_t skip);

private:
    static int onPicture(void* user, AVBased::IRawVideoFrame* frame);
    static void onSound(void* user, int16_t* samples, int bytes, int rate, int channels, int);

    AVBased::IPlayer* player_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Picture> pictures_;
    std::vector<Sound> sounds_;
    std::vector<int16_t> samples_;
    double soundMs_ = 0.0;
    std::set<std::thread::id> threads_;
};

// Waits until the player reports the end of the media.
bool waitForEnd(AVBased::IPlayer* player, std::chrono::milliseconds patience);

// Waits until the player's position is past pastMs (the clock starts once
// the reader is ahead, which a loaded machine may take a while to be).
bool waitForPosition(AVBased::IPlayer* player, uint32_t pastMs,
                     std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace PlayerKit
