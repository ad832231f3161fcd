// The writer stage of a task: takes the packets of every output stream from
// the task's writer queue and writes them into the output target, opening it
// once every stream's parameters are known, and keeps the task's bytes
// written and percent done current. Runs on the task's writer thread.
#pragma once

#include <string>

#include "OutputTarget.h"
#include "TaskContext.h"
#include "TaskProgress.h"

namespace kovrane {

class MuxStage {
public:
    // label names the task's source in log lines.
    MuxStage(TaskContext& task, OutputTarget& target, TaskProgress& progress, std::string label);

    // Writes until the queue ends, then finishes the files. Throws StageError
    // (a source that gave nothing for a stream is SourceUnreadable) or
    // StopRequested.
    void run();

    // Output seconds written so far (the latest packet end).
    double written() const { return written_; }

private:
    void writeOut(MuxPacket& item);

    TaskContext& task_;
    OutputTarget& target_;
    TaskProgress& progress_;
    std::string label_;
    double written_ = 0;
};

}  // namespace kovrane
