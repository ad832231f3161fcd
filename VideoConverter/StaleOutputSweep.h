// The unfinished outputs that runs which were killed or crashed left in the
// folders the program writes to (the output folder, and the folders those
// runs noted, RunTemporaries::endedRunOutputFolders): removed when the
// program starts, on a thread of its own, so that the start never waits for
// the disk. Only what runs that have ended noted making there goes
// (RemoveStaleConversionOutputs). A run killed an instant before this start
// may still be ending: the folders are swept at once, and again after
// AVBased::STALE_OUTPUT_GRACE_SECONDS.
//
// Owned by the main window. Made and destroyed in one thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QStringList>

class StaleOutputSweep {
public:
    // Starts sweeping folders (empty ones and repeats are passed over).
    explicit StaleOutputSweep(const QStringList& folders);
    // Ends the sweep where it stands: a wait for the second pass ends at
    // once, a removal under way is waited for.
    ~StaleOutputSweep();
    StaleOutputSweep(const StaleOutputSweep&) = delete;
    StaleOutputSweep& operator=(const StaleOutputSweep&) = delete;

private:
    void run();
    // One pass over the folders; false when it was told to stop.
    bool sweep();

    std::vector<std::string> folders_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};
