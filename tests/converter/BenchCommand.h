// convert_bench run as a command line by the suites that drive it: in a
// process group of its own, its temporary folders and its output kept where
// the test says, and what its report says of each input.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace BenchCommand {

// convert_bench run as a command line in a process group of its own, its
// temporary folders inside tmp and its output (stdout and stderr) in log.
// The interrupting signals start with their default handling, or SIGHUP
// ignored with hangupsIgnored (as nohup starts a program). environment adds
// "NAME=value" settings to the test's own. Whatever of its group still runs
// is killed when the object goes.
class Bench {
public:
    Bench(const std::vector<std::string>& args, const std::string& tmp, const std::string& log,
          bool hangupsIgnored = false, const std::vector<std::string>& environment = {});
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
};

// Runs convert_bench to its end (limitMs at most, ten minutes unless told)
// in dir, its temporary folders in dir's "tmp", environment added as Bench
// adds it.
BenchRun runBench(const std::vector<std::string>& args, const TestSupport::TempDir& dir,
                  int limitMs = 600000, const std::vector<std::string>& environment = {});

// The value of "key=" on the run's first line that has it; "" without.
std::string valueOf(const std::string& output, const std::string& key);

}  // namespace BenchCommand
