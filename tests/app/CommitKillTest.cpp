// A commit killed at each call it makes, then the next run into its folder
// (convert_bench) or the next start of the window: nothing is left under a
// final name but a finished output or the user's own file, the user's file
// is at its name, or, where the killed run's output had taken that name
// (the Overwrite rule), kept and named by the sweep. The runs: convert_bench
// converting a file and copying a whole DVD, and the converter's interface
// as the window's conversion job adds a task (commit_task) for a series
// split by size and for the Overwrite rule; each on the folder as it is, as
// a FUSE mount that neither renames without replacing nor links (sshfs), and
// as NFS (links, no rename flags), played by the file system shim, which
// kills the run at the call asked for (tests/support/preload).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include "AppSandbox.h"
#include "ChildProcess.h"
#include "DiscFixtures.h"
#include "FileIdentity.h"
#include "KilledRuns.h"
#include "MediaProbe.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using KilledRuns::Media;
using KilledRuns::Ran;
using KilledRuns::runIn;

const char kUsersFile[] = "the user's own file";

// What the output folder is made to answer as: the shim's variable naming
// the folder (none: as it is).
struct FileSystem {
    const char* name;
    const char* variable;
    const char* folder;  // below the sandbox's home
};
const FileSystem kFileSystems[] = {
    {"the folder as it is", nullptr, "plain"},
    {"a FUSE mount without rename flags or links", "FS_SHIM_NO_LINKS", "sshfs"},
    {"NFS: links, no rename flags", "FS_SHIM_NO_FLAGS", "nfs"},
};

enum class Work { File, Series, Disc, Overwrite };

const char* nameOf(Work work) {
    switch (work) {
        case Work::File:
            return "file";
        case Work::Series:
            return "series";
        case Work::Disc:
            return "disc";
        case Work::Overwrite:
            return "overwrite";
    }
    return "";
}

// The files below root (not its folders), by path below it.
std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] =
                TestSupport::readFile(entry.path().string());
        }
    }
    return files;
}

// What the folder holds before the run: under the Overwrite rule, the
// user's file at the output's name.
void prepare(Work work, const std::string& folder) {
    ASSERT_TRUE(fs::create_directories(folder)) << folder;
    if (work == Work::Overwrite) {
        const int fd = ::open((folder + "/clip.mp4").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, kUsersFile, sizeof kUsersFile - 1),
                  static_cast<ssize_t>(sizeof kUsersFile - 1));
        ::close(fd);
    }
}

// The command of work's run into folder.
std::vector<std::string> commandOf(Work work, const std::string& folder, const Media& media) {
    switch (work) {
        case Work::File:
            return {CONVERT_BENCH, "--profile", "10001001", "--out", folder, media.clip};
        case Work::Disc:
            return {CONVERT_BENCH, "--profile", "10001701", "--out", folder, media.disc};
        case Work::Series:
            return {COMMIT_TASK, media.clip, folder + "/clip.mp4", "keep", "40000"};
        case Work::Overwrite:
            return {COMMIT_TASK, media.clip, folder + "/clip.mp4", "replace"};
    }
    return {};
}

// The shim's settings for a run into folder on fileSystem, below root.
KilledRuns::Settings shimFor(const FileSystem& fileSystem,
                                                         const std::string& root) {
    KilledRuns::Settings settings{{"LD_PRELOAD", FS_SHIM_PRELOAD}};
    if (fileSystem.variable != nullptr) {
        settings.emplace_back(fileSystem.variable, root);
    }
    return settings;
}

// A call the shim counts: its kind and which of that kind it is (from 1).
struct Call {
    std::string kind;
    int n = 0;
    std::string name;  // the name it acts on
};

// The calls of a trace the shim wrote, counted by kind.
std::vector<Call> callsIn(const std::string& trace) {
    std::vector<Call> calls;
    std::map<std::string, int> counted;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) {
            const std::string kind = line.substr(0, space);
            calls.push_back({kind, ++counted[kind], line.substr(space + 1)});
        }
    }
    return calls;
}

// Where a run is killed: before its first call, before every call that
// changes something, and before each look (statx) that follows such a
// change (the moment after it). A look changes nothing: the looks in a row
// after the first leave the same state behind.
std::vector<Call> killPoints(const std::vector<Call>& calls) {
    std::vector<Call> points;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (i == 0 || calls[i].kind != "statx" || calls[i - 1].kind != "statx") {
            points.push_back(calls[i]);
        }
    }
    return points;
}

// The name of part n of the series.
std::string partName(int n) {
    return "clip_Part" + std::to_string(n) + ".mp4";
}

// A run of work killed at a call, in a folder of its own.
struct Killed {
    std::string folder;
    std::string where;  // for messages: the file system and the call
    const FileSystem* fileSystem = nullptr;
    std::string root;  // the folder the file system's variable names
    // The name of a placeholder made just before the kill, before its
    // identity could be noted ("" none).
    std::string unnoted;
    // A series: how many parts the whole run made.
    int parts = 0;
};

const char kNoMarks[] =
    "the temporary folder's file system keeps no birth time or generation number: nothing a "
    "killed run made can be proven its own there";

// Whether the sandbox's file system keeps a mark (a birth time, a
// generation number) that proves a file the one a killed run made: without
// one, what such a run made is left for the user, and named.
bool keepsMarks(const AppSandbox& sandbox) {
    const std::string probe = sandbox.path(QStringLiteral("home/probe")).toStdString();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    TarvoBased::FileIdentity identity;
    const bool marked = fd >= 0 && TarvoBased::identify(fd, &identity) && identity.marked();
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return marked;
}

// Runs work once on each file system, traced, and then again killed at each
// of its kill points, each in a new folder below the sandbox's home.
// Failures say which run.
std::vector<Killed> killAtEveryCall(const AppSandbox& sandbox, Work work, const Media& media) {
    std::vector<Killed> killed;
    for (const FileSystem& fileSystem : kFileSystems) {
        const std::string root =
            sandbox
                .path(QStringLiteral("home/%1/%2")
                          .arg(QLatin1String(fileSystem.folder), QLatin1String(nameOf(work))))
                .toStdString();
        const std::string traced = root + "/traced";
        prepare(work, traced);
        const std::string trace = root + "/trace.txt";
        auto settings = shimFor(fileSystem, root);
        settings.emplace_back("FS_SHIM_KILL_IN", traced);
        settings.emplace_back("FS_SHIM_TRACE", trace);
        const Ran whole = runIn(sandbox, commandOf(work, traced, media), settings);
        EXPECT_TRUE(whole.exitedWell) << fileSystem.name << ": " << whole.output;
        const std::vector<Call> calls = callsIn(TestSupport::readFile(trace));
        EXPECT_FALSE(calls.empty()) << fileSystem.name << ": nothing traced";
        int parts = 0;
        while (work == Work::Series && fs::exists(traced + "/" + partName(parts + 1))) {
            ++parts;
        }
        EXPECT_TRUE(work != Work::Series || parts > 1)
            << fileSystem.name << ": the series has " << parts << " parts";
        int k = 0;
        std::string made;  // what the call before made
        for (const Call& call : killPoints(calls)) {
            Killed run;
            run.unnoted = call.kind == "statx" ? made : std::string();
            made = call.kind == "create" || call.kind == "mkdir" ? call.name : std::string();
            run.folder = root + "/killed" + std::to_string(++k);
            run.where = std::string(fileSystem.name) + ", killed at " + call.kind + " " +
                        std::to_string(call.n) + " (on " + call.name + ")";
            run.fileSystem = &fileSystem;
            run.root = root;
            run.parts = parts;
            prepare(work, run.folder);
            auto kill = shimFor(fileSystem, root);
            kill.emplace_back("FS_SHIM_KILL_IN", run.folder);
            kill.emplace_back("FS_SHIM_KILL_AT", call.kind + " " + std::to_string(call.n));
            const Ran ran = runIn(sandbox, commandOf(work, run.folder, media), kill);
            EXPECT_TRUE(ran.killed) << run.where << ": " << ran.output;
            killed.push_back(run);
        }
    }
    return killed;
}

// Whether path is a finished output of work: read back whole.
bool finishedOutput(const std::string& path, Work work, const Media& media) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        const auto copied = filesBelow(path);
        return work == Work::Disc && !copied.empty() && copied == filesBelow(media.disc);
    }
    const MediaProbe::FileFacts facts = MediaProbe::probe(path);
    if (!facts.readable || facts.first("video") == nullptr) {
        return false;
    }
    return work == Work::Series ? facts.duration > 0.2 : std::abs(facts.duration - 1.0) < 0.25;
}

// What is wrong with the series a run killed in its commit left, after a
// sweep (""): once one part of it has its name or is left finished, no
// finished part is gone; a finished part still under its unfinished name
// is told as left, and so is each part not at its name. told: what the
// sweep said.
std::string seriesWrong(const Killed& killed, const Media& media, const std::string& told) {
    const std::vector<std::string> names = MediaProbe::listFolder(killed.folder);
    std::vector<std::string> kept;  // finished parts under unfinished names
    std::vector<int> missing;       // parts neither at their names nor kept
    bool any = false;
    for (int n = 1; n <= killed.parts; ++n) {
        const std::string name = partName(n);
        const bool named = finishedOutput(killed.folder + "/" + name, Work::Series, media);
        bool found = named;
        for (const std::string& other : names) {
            const std::string path = killed.folder + "/" + other;
            if (other.rfind("." + name + ".", 0) == 0 &&
                finishedOutput(path, Work::Series, media)) {
                kept.push_back(path);
                found = true;
            }
        }
        any = any || found;
        if (!found) {
            missing.push_back(n);
        }
        if (!named && found && told.find(killed.folder + "/" + name) == std::string::npos) {
            return "\"" + name + "\" is not at its name, which is not told; ";
        }
    }
    std::string wrong;
    for (int n : any ? missing : std::vector<int>()) {
        wrong += "the finished part \"" + partName(n) + "\" is gone; ";
    }
    for (const std::string& path : kept) {
        if (told.find("left " + path) == std::string::npos) {
            wrong += "the finished part kept as \"" + path + "\" is not told; ";
        }
    }
    return wrong;
}

// What is wrong in the folder of killed after a sweep went through it (""
// nothing); told: what the sweep said. A placeholder the run made just
// before it was killed, before it could note what it made, cannot be
// proven its own: it stays where the sweep names it as left.
std::string wrongIn(const Killed& killed, Work work, const Media& media, const std::string& told) {
    const std::string& folder = killed.folder;
    std::string wrong;
    bool usersAtItsName = false;
    std::vector<std::string> usersHidden;
    const std::vector<std::string> names = MediaProbe::listFolder(folder);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const bool hidden = name[0] == '.';
        struct stat info {};
        const bool isFile = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        const bool empty = isFile ? info.st_size == 0 : MediaProbe::listFolder(path).empty();
        // (The name of a file given up is new in each run.)
        const bool unnoted = name == killed.unnoted || (name.rfind(".given-up-", 0) == 0 &&
                                                        killed.unnoted.rfind(".given-up-", 0) == 0);
        if (unnoted && empty && told.find("left " + path) != std::string::npos) {
            continue;
        }
        if (isFile && TestSupport::readFile(path) == kUsersFile) {
            if (hidden) {
                usersHidden.push_back(path);
            } else if (name == "clip.mp4") {
                usersAtItsName = true;
            } else {
                wrong += "the user's file is at \"" + name + "\"; ";
            }
        } else if (hidden) {
            // Unfinished outputs and copies are under hidden names; a name
            // set aside for a file given up holds nothing else.
            if (name.rfind(".given-up-", 0) == 0) {
                wrong += "\"" + name + "\" is left (" + std::to_string(info.st_size) + " bytes); ";
            }
        } else if (!finishedOutput(path, work, media)) {
            wrong += "\"" + name + "\" is no finished output (" +
                     (S_ISDIR(info.st_mode) ? std::string("a folder")
                                            : std::to_string(info.st_size) + " bytes") +
                     "); ";
        }
    }
    for (const std::string& name : names) {
        const std::size_t counted = name.find("(0)");
        if (counted != std::string::npos &&
            std::find(names.begin(), names.end(),
                      name.substr(0, counted) + name.substr(counted + 3)) == names.end()) {
            wrong += "\"" + name + "\" was written while its first name was free; ";
        }
    }
    if (work == Work::Series) {
        wrong += seriesWrong(killed, media, told);
    }
    if (work == Work::Overwrite && !usersAtItsName) {
        if (usersHidden.empty()) {
            wrong += "the user's file is gone; ";
        } else if (!finishedOutput(folder + "/clip.mp4", work, media)) {
            wrong += "the user's file is hidden while its name holds no finished output; ";
        }
        for (const std::string& path : usersHidden) {
            if (told.find(path) == std::string::npos) {
                wrong += "the user's file is kept as \"" + path + "\", which is not told; ";
            }
        }
    }
    return wrong;
}

void nextRunFindsNothingLeft(Work work) {
    Media media;
    ASSERT_TRUE(KilledRuns::makeMedia(&media));
    AppSandbox sandbox;
    if (!keepsMarks(sandbox)) {
        GTEST_SKIP() << kNoMarks;
    }
    for (const Killed& killed : killAtEveryCall(sandbox, work, media)) {
        // The next run converts the clip into the same folder.
        const Ran next = runIn(
            sandbox, {CONVERT_BENCH, "--profile", "10001001", "--out", killed.folder, media.clip},
            shimFor(*killed.fileSystem, killed.root));
        EXPECT_TRUE(next.exitedWell) << killed.where << ": " << next.output;
        const std::string wrong = wrongIn(killed, work, media, next.output);
        EXPECT_EQ(wrong, "") << killed.where << "\n" << next.output;
    }
}

void windowStartFindsNothingLeft(Work work) {
    AppSandbox::ensureApp();
    Media media;
    ASSERT_TRUE(KilledRuns::makeMedia(&media));
    AppSandbox sandbox;
    if (!keepsMarks(sandbox)) {
        GTEST_SKIP() << kNoMarks;
    }
    const std::vector<Killed> killed = killAtEveryCall(sandbox, work, media);
    QProcessEnvironment shim;
    shim.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FS_SHIM_PRELOAD));
    for (const Killed& run : killed) {
        if (run.fileSystem->variable != nullptr) {
            shim.insert(QLatin1String(run.fileSystem->variable), QString::fromStdString(run.root));
        }
    }
    auto app = sandbox.startWith(shim);
    ASSERT_TRUE(AppSandbox::waitForText(sandbox.perUserRunLog(), AppSandbox::windowShownLine()));
    // The start sweeps each folder on a thread of its own: waited for, a
    // minute at most, until every folder is as it should be.
    const auto wrongAnywhere = [&] {
        const std::string told = AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
        std::string wrong;
        for (const Killed& run : killed) {
            const std::string here = wrongIn(run, work, media, told);
            if (!here.empty()) {
                wrong += run.where + ": " + here + "\n";
            }
        }
        return wrong;
    };
    const QDeadlineTimer deadline(60000);
    while (!wrongAnywhere().empty() && !deadline.hasExpired()) {
        QThread::msleep(200);
    }
    EXPECT_EQ(wrongAnywhere(), "") << AppSandbox::readText(sandbox.perUserRunLog()).toStdString();
    AppSandbox::stop(*app);
}

}  // namespace

// Each work a commit makes: a file, a series split by size, a whole DVD
// copy, and a file under the Overwrite rule.
class CommitKilledThen : public ::testing::TestWithParam<Work> {};

TEST_P(CommitKilledThen, NextRunFindsNothingLeft) {
    nextRunFindsNothingLeft(GetParam());
}

TEST_P(CommitKilledThen, WindowStartFindsNothingLeft) {
    windowStartFindsNothingLeft(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Works, CommitKilledThen,
                         ::testing::Values(Work::File, Work::Series, Work::Disc, Work::Overwrite),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return std::string(nameOf(info.param));
                         });
