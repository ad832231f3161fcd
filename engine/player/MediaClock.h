// The player's one clock: source milliseconds that advance with real time
// while running. The sound output sets it from what the device has played;
// without a device (or without sound) it runs on its own from where Play,
// a seek or a step placed it, so playback still keeps real time.
//
// Thread-safe; never blocks on anything but its own short lock.
#pragma once

#include <chrono>
#include <mutex>

namespace lumeran {

class MediaClock {
public:
    using Instant = std::chrono::steady_clock::time_point;

    // Places the clock at timeMs now; running or held there.
    void set(double timeMs, bool running);
    // Places the clock at timeMs as of at (the instant the value was true),
    // keeping whether it runs.
    void update(double timeMs, Instant at);
    // Holds the clock where it stands.
    void pause();
    // Source milliseconds now.
    double now() const;

private:
    double valueAt(Instant at) const;

    mutable std::mutex mutex_;
    double anchorMs_ = 0.0;
    Instant anchorAt_ = std::chrono::steady_clock::now();
    bool running_ = false;
};

}  // namespace lumeran
