/*
 * Keeps a media time paired with the steady-clock instant it belongs to, and computes the present
 * value from that pair on demand, so nothing has to tick.
 */
#include "MediaClock.h"

namespace lumeran {

// The caller holds mutex_. Running from 1000 ms, an instant 250 ms after the anchor gives 1250.
double MediaClock::valueAt(Instant at) const {
    if (!running_) {
        return anchorMs_;
    }
    return anchorMs_ + std::chrono::duration<double, std::milli>(at - anchorAt_).count();
}

void MediaClock::set(double timeMs, bool running) {
    std::lock_guard<std::mutex> lock(mutex_);
    anchorMs_ = timeMs;
    anchorAt_ = std::chrono::steady_clock::now();
    running_ = running;
}

void MediaClock::update(double timeMs, Instant at) {
    std::lock_guard<std::mutex> lock(mutex_);
    anchorMs_ = timeMs;
    anchorAt_ = at;
}

void MediaClock::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read once, so that value and anchor belong to the same instant.
    const Instant at = std::chrono::steady_clock::now();
    anchorMs_ = valueAt(at);
    anchorAt_ = at;
    running_ = false;
}

double MediaClock::now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valueAt(std::chrono::steady_clock::now());
}

}  // namespace lumeran
