// What runs that were killed or crashed left behind (unfinished outputs and
// partial disc copies, their folders of temporary files, profiles half
// saved): removed when the program starts. The folders the records of ended
// runs name (TarvoBased::abandonedFolders, read from the per-user state
// folder alone) are swept each on a thread of its own, so that neither the
// window nor the sweep of another folder ever waits for a folder that does
// not answer (a network share gone away). Only what those runs noted making
// goes, and only while each name still leads to what was made.
//
// The output folder is swept with them: while a record cannot be read, what
// its run left there is found by its name alone (TarvoBased::
// removeAbandoned tells it as left).
//
// A run killed an instant before this start may still be ending (its record
// still held): the folders are listed and swept again after
// AVBased::STALE_OUTPUT_GRACE_SECONDS.
//
// Owned by the main window. Made and destroyed in one thread; destroying it
// waits for nothing: a sweep still under way ends on its own and tells
// nothing more.
#pragma once

#include <memory>
#include <string>

class StaleOutputSweep {
public:
    // outputFolder: the folder outputs go to ("" none).
    explicit StaleOutputSweep(const std::string& outputFolder);
    ~StaleOutputSweep();
    StaleOutputSweep(const StaleOutputSweep&) = delete;
    StaleOutputSweep& operator=(const StaleOutputSweep&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
