// convert_bench run as a command line by the suites that drive it: in a
// process group of its own, its temporary folders and its output kept where
// the test says, and what its report says of each input.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace BenchCommand {

// Variables added to the environment a run starts with.
using Settings = std::vector<std::pair<std::string, std::string>>;

// convert_bench run as a command line in a process group of its own, its
// temporary folders inside tmp and its output (stdout and stderr) in log,
// with settings added to its environment. The interrupting signals start
// with their default handling, or SIGHUP ignored with hangupsIgnored (as
// nohup starts a program). Whatever of its group still runs is killed when
// the object goes.
class Bench {
public:
    Bench(const std::vector<std::string>& args, const std::string& tmp, const std::string& log,
          bool hangupsIgnored = false, const Settings& settings = {});
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    TestSupport::ChildProcess& process() { return *process_; }
    pid_t pid() const { return process_->pid(); }
    // Whether the bench itself is still running (it is not reaped here).
    bool running() const;
    // After the bench was reaped: whether a process it started is left.
    bool childLeft() const;

private:
    std::unique_ptr<TestSupport::ChildProcess> process_;
};

struct BenchRun {
    std::string ending;  // "exited with 0", "killed by signal 15", ...
    std::string output;  // stdout and stderr
    int exitCode = -1;   // the code it exited with; -1 when it did not exit
};

// Runs convert_bench to its end (limitMs at most, ten minutes unless told)
// in dir, its temporary folders in dir's "tmp", with settings added to its
// environment.
BenchRun runBench(const std::vector<std::string>& args, const TestSupport::TempDir& dir,
                  int limitMs = 600000, const Settings& settings = {});

// The work folders of convert_bench runs in tmp, sorted.
std::vector<std::string> workFolders(const std::string& tmp);

// The value of "key=" on the run's first line that has it; "" without.
std::string valueOf(const std::string& output, const std::string& key);

// How a task of convert_bench ended: its state line's word ("finished",
// "error"), its reason and its first output.
struct Outcome {
    std::string state;
    std::string reason;
    std::string output;
};

// Converts every input with the installed profile through convert_bench
// (ten minutes at most; extra: further options before the inputs;
// settings: added to its environment), its work folders and outputs inside
// dir: the outcome of each input, in their order. Fewer when the run did
// not end by itself or left an input untold, *problem then saying which
// and what the bench wrote.
std::vector<Outcome> convertEach(int profile, const std::vector<std::string>& inputs,
                                 const TestSupport::TempDir& dir, std::string* problem,
                                 const std::vector<std::string>& extra = {},
                                 const Settings& settings = {});

// Converts the inputs merged into one output (convert_bench --merge) with
// the installed profile, as convertEach: the outcome of the task, which
// convert_bench tells under the first input; an empty one, *problem saying
// why, when the run did not end by itself or left it untold.
Outcome convertMerged(int profile, const std::vector<std::string>& inputs,
                      const TestSupport::TempDir& dir, std::string* problem);

}  // namespace BenchCommand
