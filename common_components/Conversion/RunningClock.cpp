/*
 * Adds up running time as before_, the seconds of finished spans, plus the span open since
 * runningSince_, so pauses need no bookkeeping.
 */
#include "RunningClock.h"

#include <chrono>

void RunningClock::setSource(Source source) {
    // Read from the old clock before the switch, since readings of two clocks cannot be
    // subtracted.
    const double sofar = seconds();
    source_ = std::move(source);
    before_ = sofar;
    runningSince_ = now();
}

void RunningClock::reset() {
    running_ = false;
    before_ = 0.0;
}

void RunningClock::run() {
    if (!running_) {
        running_ = true;
        runningSince_ = now();
    }
}

void RunningClock::stop() {
    if (running_) {
        before_ = seconds();
        running_ = false;
    }
}

double RunningClock::seconds() const {
    return before_ + (running_ ? (now() - runningSince_) / 1000.0 : 0.0);
}

qint64 RunningClock::now() const {
    if (source_) {
        return source_();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
