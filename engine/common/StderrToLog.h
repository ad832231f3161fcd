// Messages a library writes straight to the standard error stream, with no
// hook to take them (libudfread, under libbluray and our own image reads,
// prints "udfread ERROR: ..." lines for every file an image cut short no
// longer holds), sent into the media libraries' log instead. While one of
// these lives, the process's standard error is a file of its own; at its
// end the standard error is back and what was written meanwhile becomes log
// lines of the library. Process-wide: one at a time (others wait), and
// what another thread writes to the standard error meanwhile goes into the
// log as well. Keep it around the library calls alone; one inside another
// on the same thread leaves the work to the outer one.
#pragma once

namespace enginecommon {

class StderrToLog {
public:
    // library: the log line's place ("libudfread").
    explicit StderrToLog(const char* library);
    ~StderrToLog();
    StderrToLog(const StderrToLog&) = delete;
    StderrToLog& operator=(const StderrToLog&) = delete;

private:
    const char* library_;
    bool outer_ = false;  // not inside another of the same thread
    int saved_ = -1;      // the standard error as it was; -1: not taken
    int captured_ = -1;   // where it goes meanwhile
};

}  // namespace enginecommon
