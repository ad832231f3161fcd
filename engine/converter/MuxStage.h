// The writer stage of a task: takes the packets of every output stream from
// the task's writer queue and writes them into the output target, opening it
// once every stream's parameters are known, and keeps the task's bytes
// written and percent done current. Runs on the task's writer thread.
//
// Percent done is the output's length converted so far against the task's
// length: the time every picture and sound stream still being made has
// reached (a stream whose producer has ended left out), as the sound may
// run ahead of the pictures: by the encoder's look-ahead in a plain task,
// and as far as it goes when the streams are made apart (a merge's
// pictures and sound, each read and encoded on its own thread, a replaced
// sound among them). A stream that reached the length its source declares
// is complete, and one of a task read in file order that lags far behind
// the others has stopped (a cover picture): neither holds the percentage
// back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "OutputTarget.h"
#include "TaskContext.h"
#include "TaskProgress.h"

namespace kovrane {

class MuxStage {
public:
    // After the task's set-up, its output streams known. label names the
    // task's source in log lines; streamsApart: the streams are made apart
    // from each other; declaredLengths: by output stream, the seconds its
    // source declares within the task's range (0 or missing: unknown).
    MuxStage(TaskContext& task, OutputTarget& target, TaskProgress& progress, std::string label,
             bool streamsApart = false, std::vector<double> declaredLengths = {});

    // Writes until the queue ends, then finishes the files. Throws StageError
    // (a source that gave nothing for a stream is SourceEmpty) or
    // StopRequested.
    void run();

    // Output seconds written so far (the latest packet end).
    double written() const { return written_; }

private:
    // A packet, or a stream's end (no packet), in the order of the queue.
    void writeOut(MuxPacket& item);
    // Runs write; a packet the container refuses for its data (held back
    // packets too, as a size limit's parts write them later) makes the
    // source damaged at `at` seconds of the output, the packet's time.
    void blamingSource(double at, const std::function<void()>& write);
    // Output seconds every picture and sound stream still being made has
    // reached; with none left, the furthest of them.
    double converted() const;

    TaskContext& task_;
    OutputTarget& target_;
    TaskProgress& progress_;
    std::string label_;
    bool streamsApart_;
    // The picture and sound streams: what percent done counts.
    struct Timed {
        int index = -1;        // output stream
        double declared = 0;   // seconds; 0 unknown
    };
    std::vector<Timed> timed_;
    double written_ = 0;
    std::vector<double> ends_;  // by output stream: the latest packet end
};

}  // namespace kovrane
