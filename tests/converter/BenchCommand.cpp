/*
 * Runs convert_bench as a child process and turns its printed report into values a test can
 * compare. Bench starts the process in its own group with its output in a log; runBench waits for
 * it under a time limit and reads that log back. convertEach and convertMerged build on this
 * through convertWith, which puts the command line together and accepts only exit codes 0 and 1,
 * and outcomesOf, which sorts the report by input. The log and temporary folder have fixed names
 * inside the given dir, so runs sharing a dir must follow one another.
 */
#include "BenchCommand.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>
#include <sstream>

#include "MediaProbe.h"

namespace BenchCommand {

// argv and env hold bare pointers into args, added and environ, so none of these may change
// between filling the lists and starting the child.
Bench::Bench(const std::vector<std::string>& args, const std::string& tmp, const std::string& log,
             bool hangupsIgnored, const Settings& settings) {
    // Everything the child needs is made here: it only execs.
    std::vector<char*> argv{const_cast<char*>(CONVERT_BENCH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> added{"TMPDIR=" + tmp};
    for (const auto& setting : settings) {
        added.push_back(setting.first + "=" + setting.second);
    }
    // Pointers are taken only once added is complete: a growing vector moves its strings and would
    // leave earlier pointers dangling.
    std::vector<char*> env;
    for (const std::string& setting : added) {
        env.push_back(const_cast<char*>(setting.c_str()));
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        // The length includes the '=', so that only whole names match: for "TMPDIR=/x" it is 7,
        // and "TMPDIR2=/x" is not taken for it. An entry without '=' gets 0 and is passed on
        // unchanged.
        const std::size_t key = equals != nullptr ? static_cast<std::size_t>(equals - *e + 1) : 0;
        bool replaced = false;
        for (const std::string& setting : added) {
            replaced = replaced || (key > 0 && setting.compare(0, key, *e, key) == 0);
        }
        if (!replaced) {
            env.push_back(*e);
        }
    }
    env.push_back(nullptr);
    process_ = std::make_unique<TestSupport::ChildProcess>([&] {
        // If the log cannot be opened, the child keeps the output it inherited.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        // An ignored signal stays ignored across exec, so the dispositions are set explicitly
        // instead of being inherited from the test runner.
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signal, signal == SIGHUP && hangupsIgnored ? SIG_IGN : SIG_DFL);
        }
        // Signals for the group reach it only from here on.
        setpgid(0, 0);
        execve(CONVERT_BENCH, argv.data(), env.data());
        // Reached only when execve fails. convertWith accepts just 0 and 1, so it reports 127 as a
        // problem.
        return 127;
    });
}

// The negative pid addresses the whole group, which can outlive its leader, so processes left by a
// bench that already ended are killed too.
Bench::~Bench() {
    if (process_->started()) {
        kill(-process_->pid(), SIGKILL);
    }
}

bool Bench::running() const {
    // WNOWAIT leaves an ended child to be reaped by a later wait. With WNOHANG the call also
    // succeeds when nothing has ended, and si_pid staying 0 tells that case. Once the child is
    // reaped the call fails, which reads as not running.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool Bench::childLeft() const {
    // Signal 0 sends nothing and only tests whether the group has a member. An unreaped bench
    // still counts as one, hence the need to reap it first.
    return kill(-pid(), 0) == 0;
}

BenchRun runBench(const std::vector<std::string>& args, const TestSupport::TempDir& dir,
                  int limitMs, const Settings& settings) {
    const std::string log = dir.file("bench.log");
    Bench bench(args, dir.mkdir("tmp"), log, false, settings);
    bench.process().wait(limitMs);
    // Results are gathered while bench still exists; its destructor then kills what remains of the
    // group.
    return {bench.process().describe(), TestSupport::readFile(log), bench.process().exitCode()};
}

std::vector<std::string> workFolders(const std::string& tmp) {
    std::vector<std::string> found;
    for (const std::string& name : MediaProbe::listFolder(tmp)) {
        if (name.rfind("convert-bench", 0) == 0) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string valueOf(const std::string& output, const std::string& key) {
    const std::size_t at = output.find("  " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    // Skips the two spaces, the key and the '='. On a last line without a newline the length
    // becomes huge, and substr cuts it at the end of the text.
    const std::size_t from = at + key.size() + 3;
    return output.substr(from, output.find('\n', from) - from);
}

namespace {

// Runs convert_bench with profile, extra and inputs (ten minutes at most),
// its work folders and outputs inside dir: what it wrote, "" with *problem
// set when it did not end by itself.
std::string convertWith(int profile, const std::vector<std::string>& inputs,
                        const TestSupport::TempDir& dir, std::string* problem,
                        const std::vector<std::string>& extra, const Settings& settings = {}) {
    const std::string name = std::to_string(profile);
    std::vector<std::string> args{"--profile", name, "--out", dir.mkdir("out" + name)};
    args.insert(args.end(), extra.begin(), extra.end());
    // Ends the options, so extra has to come before it and an input starting with '-' is still
    // read as a file.
    args.push_back("--");
    args.insert(args.end(), inputs.begin(), inputs.end());
    const BenchRun run = runBench(args, dir, 600000, settings);
    // 0: every task finished, 1: some failed.
    if (run.exitCode != 0 && run.exitCode != 1) {
        *problem = run.ending + "\n" + run.output;
        return "";
    }
    return run.output;
}

// Each input's line, then its task's "  key=value" lines.
std::map<std::string, Outcome> outcomesOf(const std::string& output) {
    std::map<std::string, Outcome> outcomes;
    std::istringstream lines(output);
    std::string line;
    std::string input;
    while (std::getline(lines, line)) {
        // A key with an empty value looks the same as a missing key, so such lines are passed
        // over.
        const auto value = [&line](const char* key) {
            const std::string prefix = std::string("  ") + key + "=";
            return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size())
                                                               : std::string();
        };
        // Starts a new input; the value lines after it belong to that one. An input path must
        // therefore neither start with a space nor contain '='.
        if (!line.empty() && line[0] != ' ' && line.find('=') == std::string::npos) {
            input = line;
        } else if (!value("state").empty()) {
            const std::string state = value("state");
            const std::size_t open = state.find('(');
            // Takes the word in parentheses: in "5(finished)" they are at 1 and 10, giving 8
            // characters from 2. Without parentheses the positions wrap around and the whole value
            // is kept.
            outcomes[input].state = state.substr(open + 1, state.find(')') - open - 1);
        } else if (!value("reason").empty()) {
            outcomes[input].reason = value("reason");
        } else if (!value("output").empty() && outcomes[input].output.empty()) {
            outcomes[input].output = value("output");
        }
    }
    return outcomes;
}

}  // namespace

std::vector<Outcome> convertEach(int profile, const std::vector<std::string>& inputs,
                                 const TestSupport::TempDir& dir, std::string* problem,
                                 const std::vector<std::string>& extra, const Settings& settings) {
    const std::string output = convertWith(profile, inputs, dir, problem, extra, settings);
    if (output.empty()) {
        return {};
    }
    const std::map<std::string, Outcome> outcomes = outcomesOf(output);
    std::vector<Outcome> ordered;
    for (const std::string& in : inputs) {
        const auto found = outcomes.find(in);
        if (found == outcomes.end()) {
            *problem = in + " untold by profile " + std::to_string(profile) + ": " + output;
            // Stops instead of skipping, so that each outcome returned still stands at its input's
            // index.
            break;
        }
        ordered.push_back(found->second);
    }
    return ordered;
}

Outcome convertMerged(int profile, const std::vector<std::string>& inputs,
                      const TestSupport::TempDir& dir, std::string* problem) {
    const std::string output = convertWith(profile, inputs, dir, problem, {"--merge"});
    if (output.empty()) {
        return {};
    }
    const std::map<std::string, Outcome> outcomes = outcomesOf(output);
    // The merged task is looked up under the first input, so inputs must not be empty.
    const auto found = outcomes.find(inputs.front());
    if (found == outcomes.end()) {
        *problem = "the merge of " + inputs.front() + " and the rest untold: " + output;
        return {};
    }
    return found->second;
}

}  // namespace BenchCommand
