// The running time of a conversion batch: seconds counted while it runs,
// paused spans left out. It reads a monotonic clock in milliseconds, the
// system's steady clock unless it is given another (a test's own).
#pragma once

#include <QtGlobal>
#include <functional>

class RunningClock {
public:
    using Source = std::function<qint64()>;

    // source: milliseconds of a clock that never goes back; empty for the
    // system's steady clock. The seconds run so far stay.
    void setSource(Source source);
    // Nothing run, not running.
    void reset();
    // Starts or continues counting; nothing when it already counts.
    void run();
    // Stops counting; the seconds run so far stay.
    void stop();
    double seconds() const;

private:
    qint64 now() const;

    Source source_;
    bool running_ = false;
    qint64 runningSince_ = 0;
    double before_ = 0.0;
};
