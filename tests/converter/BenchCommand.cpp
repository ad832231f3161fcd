#include "BenchCommand.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace BenchCommand {

Bench::Bench(const std::vector<std::string>& args, const std::string& tmp, const std::string& log,
             bool hangupsIgnored, const std::vector<std::string>& environment) {
    // Everything the child needs is made here: it only execs.
    std::vector<char*> argv{const_cast<char*>(CONVERT_BENCH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const std::string tmpSetting = "TMPDIR=" + tmp;
    std::vector<char*> env{const_cast<char*>(tmpSetting.c_str())};
    for (const std::string& setting : environment) {
        env.push_back(const_cast<char*>(setting.c_str()));
    }
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) {
            env.push_back(*e);
        }
    }
    env.push_back(nullptr);
    process_ = std::make_unique<TestSupport::ChildProcess>([&] {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signal, signal == SIGHUP && hangupsIgnored ? SIG_IGN : SIG_DFL);
        }
        // Signals for the group reach it only from here on.
        setpgid(0, 0);
        execve(CONVERT_BENCH, argv.data(), env.data());
        return 127;
    });
}

Bench::~Bench() {
    if (process_->started()) {
        kill(-process_->pid(), SIGKILL);
    }
}

bool Bench::running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool Bench::childLeft() const {
    return kill(-pid(), 0) == 0;
}

BenchRun runBench(const std::vector<std::string>& args, const TestSupport::TempDir& dir,
                  int limitMs, const std::vector<std::string>& environment) {
    const std::string log = dir.file("bench.log");
    Bench bench(args, dir.mkdir("tmp"), log, false, environment);
    bench.process().wait(limitMs);
    return {bench.process().describe(), TestSupport::readFile(log)};
}

std::string valueOf(const std::string& output, const std::string& key) {
    const std::size_t at = output.find("  " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + key.size() + 3;
    return output.substr(from, output.find('\n', from) - from);
}

}  // namespace BenchCommand
