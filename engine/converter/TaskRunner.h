// What a Pipeline drives to run one task: a TaskRun for a single source, a
// MergeRun for stretches of several sources one after another. Created,
// driven and destroyed by the Pipeline's controller thread; pause(),
// resume() and stop() may come from any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TaskContext.h"
#include "TaskProgress.h"

namespace kovrane {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;

    // Opens the sources, builds the stages. Throws StageError.
    virtual void setup() = 0;
    // Launches every stage thread.
    virtual void startStages() = 0;
    // Blocks until every stage thread ended, keeping elapsed and time left
    // current meanwhile; joins them.
    virtual void waitStages() = 0;
    // After a clean run: the sources must have been complete, the output is
    // read back and renamed to its final name(s). Throws StageError.
    virtual void conclude() = 0;

    virtual TaskContext& context() = 0;
    virtual long damage() const = 0;
    virtual std::vector<std::string> outputFiles() const = 0;
    // The name the output was written under (OutputTarget::writtenPath).
    virtual std::string outputPath() const = 0;

    void pause() { context().control.pause(); }
    void resume() { context().control.resume(); }
    void stop() { context().stopAll(); }
};

// Elapsed time and the estimate of the time left, from the running clock
// and the percent done.
void updateTimes(const RunControl& control, TaskProgress& progress);

// Blocks until ended() holds (asked with mutex held, whenever changed is
// notified), updating the times every 200 ms meanwhile.
void waitUpdatingTimes(std::mutex& mutex, std::condition_variable& changed,
                       const std::function<bool()>& ended, const RunControl& control,
                       TaskProgress& progress);

}  // namespace kovrane
