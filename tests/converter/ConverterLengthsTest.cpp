// What a source owes, judged on the program's own road: convert_bench makes
// each task as the program makes it (the AV manager's locator, the profile
// fitted to the source, the task's timeline started as the conversion
// window starts it). The clean sources of LengthCases.h finish on copies
// and re-encodes, their outputs holding the whole length; its cut sources
// fail naming where their data stop. The main window's suite converts the
// same rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LengthCases.h"
#include "TestSupport.h"

namespace {

constexpr int kMp4Video = 10001001;        // re-encodes pictures and sound
constexpr int kWmvVideo = 10001006;        // into ASF, which gives each stream the file's length
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

// How a task of convert_bench ended: its state line's word ("finished",
// "error"), its reason and its output.
struct Outcome {
    std::string state;
    std::string reason;
    std::string output;
};

// Converts every input with the installed profile through convert_bench
// (ten minutes at most), its work folders and outputs inside dir; each
// input's outcome by its path. Empty when the run did not end by itself.
std::map<std::string, Outcome> convertAll(int profile, const std::vector<std::string>& inputs,
                                          const TestSupport::TempDir& dir, std::string* log) {
    const std::string out = dir.mkdir("out" + std::to_string(profile));
    const std::string logPath = dir.file("bench" + std::to_string(profile) + ".log");
    std::vector<std::string> args{CONVERT_BENCH, "--profile", std::to_string(profile),
                                  "--out",       out,         "--"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string tmp = "TMPDIR=" + dir.mkdir("tmp");
    TestSupport::ChildProcess bench([&] {
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        putenv(const_cast<char*>(tmp.c_str()));
        execv(CONVERT_BENCH, argv.data());
        return 127;
    });
    // 0: every task finished, 1: some failed.
    const bool ended = bench.wait(600000) && (bench.exitedWith(0) || bench.exitedWith(1));
    *log = TestSupport::readFile(logPath);
    std::map<std::string, Outcome> outcomes;
    if (!ended) {
        *log = bench.describe() + "\n" + *log;
        return outcomes;
    }
    std::istringstream lines(*log);
    std::string line;
    std::string input;
    while (std::getline(lines, line)) {
        const auto value = [&line](const char* key) {
            const std::string prefix = std::string("  ") + key + "=";
            return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size())
                                                               : std::string();
        };
        if (!line.empty() && line[0] != ' ' && line.find('=') == std::string::npos) {
            input = line;
        } else if (!value("state").empty()) {
            const std::string state = value("state");
            const std::size_t open = state.find('(');
            outcomes[input].state = state.substr(open + 1, state.find(')') - open - 1);
        } else if (!value("reason").empty()) {
            outcomes[input].reason = value("reason");
        } else if (!value("output").empty()) {
            outcomes[input].output = value("output");
        }
    }
    return outcomes;
}

// The outcome of each source, in their order, of converting them all with
// profile; fewer when the run did not end by itself or left a source untold
// (a failure is added saying so).
std::vector<Outcome> outcomesOf(int profile, const std::vector<std::string>& sources,
                                const TestSupport::TempDir& dir) {
    std::string log;
    const std::map<std::string, Outcome> outcomes = convertAll(profile, sources, dir, &log);
    std::vector<Outcome> ordered;
    for (const std::string& source : sources) {
        const auto found = outcomes.find(source);
        if (found == outcomes.end()) {
            ADD_FAILURE() << source << " untold by profile " << profile << ": " << log;
            break;
        }
        ordered.push_back(found->second);
    }
    return ordered;
}

}  // namespace

TEST(ConverterLengths, CleanSourcesFinishOnACopyAndOnAReEncode) {
    TestSupport::TempDir dir;
    const std::vector<LengthCases::Clean>& rows = LengthCases::cleanSources();
    std::string failed;
    const std::vector<std::string> sources = LengthCases::makeAll(rows, dir.path(), &failed);
    ASSERT_EQ(failed, "");
    for (const int profile : {kMp4Video, kWmvVideo, kSameFormatCopy, kMkvCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        const std::vector<Outcome> outcomes = outcomesOf(profile, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Outcome& o = outcomes[i];
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(o.state, "finished") << o.reason;
            if (o.state == "finished") {
                EXPECT_EQ(LengthCases::outputProblem(rows[i], o.output), "");
            }
        }
    }
}

TEST(ConverterLengths, CutSourcesFailNamingWhereTheyStop) {
    TestSupport::TempDir dir;
    const std::vector<LengthCases::Cut>& rows = LengthCases::cutSources();
    std::string failed;
    const std::vector<std::string> sources = LengthCases::makeAll(rows, dir.path(), &failed);
    ASSERT_EQ(failed, "");
    for (const int profile : {kMp4Video, kMkvCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        const std::vector<Outcome> outcomes = outcomesOf(profile, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Outcome& o = outcomes[i];
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(o.state, "error") << o.output;
            EXPECT_EQ(LengthCases::reasonProblem(rows[i], sources[i], o.reason), "");
        }
    }
}
