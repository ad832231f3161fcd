// convert_bench as a command line: its usage when it is given nothing, its
// tasks made as the program makes them (a clip whose frame rate changes
// converts whole, a file and a Blu-ray title keep their shape) and its
// outputs named as the program names them (nothing of the user's
// replaced), a whole-disc copy with the full-disc copy profile, a reason
// for every failure, file names after "--", and no work folder,
// finished-looking output or running child left behind when it is
// interrupted, which it is not by a signal ignored at its start; the work
// folder of a run killed outright goes with the next run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchCommand.h"
#include "BlurayFixtures.h"
#include "ChildProcess.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"
#include "TestPicture.h"
#include "TestSupport.h"

using BenchCommand::Bench;
using BenchCommand::BenchRun;
using BenchCommand::runBench;
using BenchCommand::Settings;
using BenchCommand::valueOf;
using BenchCommand::workFolders;

namespace {

// A clip of four minutes in dir ("" when it cannot be made): long enough
// that its conversion still runs when a test stops it.
std::string longClip(const TestSupport::TempDir& dir) {
    const std::string clip = dir.file("long.mp4");
    return MediaProbe::ffmpeg("-f lavfi -i testsrc2=s=640x360:r=25:d=240 -c:v libx264 "
                              "-preset ultrafast -g 25 " +
                              clip)
               ? clip
               : "";
}

// Whether a file in folder holds bytes.
bool holdsBytes(const std::string& folder) {
    for (const std::string& name : MediaProbe::listFolder(folder)) {
        struct stat info {};
        if (lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_size > 0) {
            return true;
        }
    }
    return false;
}

// Waits up to four minutes, while bench runs, until it has written bytes
// into out (its temporary output): by then the output's note in the run's
// record is complete, so a kill from then on leaves the next run a file it
// can take for the killed run's own. False when it did not.
bool waitForOutput(const Bench& bench, const std::string& out) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!holdsBytes(out)) {
        if (!bench.running() || std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs convert_bench converting clip into out (its temporary folders in
// tmp, its output in log, environment added), runs meanwhile once it has
// written bytes of its (temporary) output, then kills it outright
// (SIGKILL). "" when all that went so, else what did not.
std::string killedOnceItWrites(const std::string& clip, const std::string& out,
                               const std::string& tmp, const std::string& log,
                               const Settings& environment = {},
                               const std::function<std::string(const Bench&)>& meanwhile = {}) {
    Bench bench({"--profile", "10001001", "--out", out, clip}, tmp, log, false, environment);
    if (!bench.process().started()) {
        return "convert_bench did not start";
    }
    if (!waitForOutput(bench, out)) {
        return "convert_bench wrote no output in 4 minutes: " + TestSupport::readFile(log);
    }
    const std::string wrong = meanwhile ? meanwhile(bench) : "";
    if (!wrong.empty()) {
        return wrong;
    }
    kill(bench.pid(), SIGKILL);
    bench.process().wait(60000);
    return bench.process().killedBy(SIGKILL) ? "" : bench.process().describe();
}

// The process id of a conversion that bench runs in a child of its own
// (the command line's ffmpeg writing ffmpeg.mp4, or a fork of the bench
// running the converter), waiting up to five minutes, while bench runs, for
// one to start; 0 when none did.
pid_t waitForConversion(const Bench& bench) {
    const std::string parent = std::to_string(bench.pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (bench.running() && std::chrono::steady_clock::now() < end) {
        for (const std::string& name : MediaProbe::listFolder("/proc")) {
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            // "pid (name) state ppid ...": the name may hold spaces.
            const std::string stat = TestSupport::readFile("/proc/" + name + "/stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream fields(stat.substr(close + 1));
            std::string state, ppid;
            if (!(fields >> state >> ppid) || ppid != parent) {
                continue;
            }
            std::string command = TestSupport::readFile("/proc/" + name + "/cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            const bool converter = command.rfind(CONVERT_BENCH, 0) == 0;
            if (converter || command.find("/ffmpeg.mp4") != std::string::npos) {
                return static_cast<pid_t>(std::stol(name));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// The folders below root (by their paths below it), empty ones too.
std::vector<std::string> foldersBelow(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            found.push_back(std::filesystem::relative(entry.path(), root).string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// How many lines of output begin with text.
int linesBeginning(const std::string& output, const std::string& text) {
    int count = output.compare(0, text.size(), text) == 0 ? 1 : 0;
    for (std::size_t at = output.find('\n'); at != std::string::npos;
         at = output.find('\n', at + 1)) {
        count += output.compare(at + 1, text.size(), text) == 0 ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(ConvertBenchTasks, AClipWhoseFrameRateChangesConvertsWhole) {
    TestSupport::TempDir dir;
    // 5 s at 30 fps, then 5 s at 60 fps: 450 pictures, the file declaring
    // 30 fps.
    const std::string clip = dir.file("changing-rate.mp4");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=s=320x240:r=60:d=7.5 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000:duration=10 -map 0:v -map 1:a -vf "
        "\"setpts='if(lt(N,150),N/30,5+(N-150)/60)/TB'\" -fps_mode passthrough -c:v libx264 "
        "-preset ultrafast -g 30 -video_track_timescale 600 -c:a aac -shortest " +
        clip));
    ASSERT_EQ(MediaProbe::probe(clip, true).first("video")->frames, 450);
    const std::string out = dir.mkdir("out");
    const BenchRun run = runBench({"--profile", "10001001", "--out", out, clip}, dir);
    ASSERT_EQ(run.ending, "exited with 0") << run.output;
    const MediaProbe::FileFacts facts = MediaProbe::probe(out + "/changing-rate.mp4", true);
    ASSERT_TRUE(facts.first("video")) << run.output;
    EXPECT_NEAR(facts.first("video")->frames, 450, 2) << run.output;
    EXPECT_NEAR(facts.duration, 10.0, 0.2);
}

// A 4:3 picture made into a profile of another shape (3GP's 176x144) keeps
// its shape with bars above and below, as a new task of the program has it
// ("Fit"): a media file and a Blu-ray title alike.
TEST(ConvertBenchTasks, AFileAndABlurayTitleKeepTheirShape) {
    if (!BlurayFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 2, 320, 240, 25));
    const std::string disc = BlurayFixtures::discFolder();
    ASSERT_FALSE(disc.empty());
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {"media file", {clip}, "clip.3gp"},
        {"Blu-ray title", {"--title", "1", disc}, "disc_title1.3gp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.mkdir(std::string("out ") + c.name);
        std::vector<std::string> args = {"--profile", "10001010", "--out", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BenchRun run = runBench(args, dir);
        ASSERT_EQ(run.ending, "exited with 0") << run.output;
        const TestPicture::Picture picture = TestPicture::shownAt(out + "/" + c.output, 1.0);
        ASSERT_EQ(picture.width, 176) << run.output;
        ASSERT_EQ(picture.height, 144);
        // 320x240 fits 176x132: six rows of black above and below.
        for (const int row : {1, 140}) {
            const TestPicture::Rgb bar = picture.mean(0, row, 176, 3);
            EXPECT_LT(bar.r + bar.g + bar.b, 3 * 24) << "row " << row << " is not a bar";
        }
        const TestPicture::Rgb middle = picture.mean(0, 60, 176, 24);
        EXPECT_GT(middle.r + middle.g + middle.b, 3 * 40) << "the picture is dark";
    }
}

// A DVD folder whose name is 245 bytes long: its title converts (the
// timeline of the task is no file named after the disc), and the output's
// name, cut to fit the folder's limit, keeps the title's number whole, also
// where a count follows it because the name is taken.
TEST(ConvertBenchTasks, ATitleOfADvdWithALongNameKeepsItsNumber) {
    if (!DiscFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir dir;
    const std::string disc = dir.file(std::string(245, 'D'));
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(disc));
    const std::string out = dir.mkdir("out");
    const struct {
        const char* profile;
        std::string ends;
    } runs[] = {
        {"10001001", "_Title1.mp4"},     // H.264
        {"10001703", "_Title1.mkv"},     // a stream copy into Matroska
        {"10001703", "_Title1(0).mkv"},  // again: the name is taken
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.ends);
        const BenchRun run =
            runBench({"--profile", r.profile, "--out", out, "--title", "1", disc}, dir);
        EXPECT_EQ(run.ending, "exited with 0") << run.output;
        const std::string name =
            std::filesystem::path(valueOf(run.output, "output")).filename().string();
        EXPECT_EQ(name.size() - std::min(name.size(), r.ends.size()), name.rfind(r.ends)) << name;
        EXPECT_EQ(name.rfind(std::string(200, 'D'), 0), 0u) << name;
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(MediaProbe::probe(out + "/" + name).first("video")) << run.output;
    }
    EXPECT_EQ(MediaProbe::listFolder(out).size(), 3u);
}

TEST(ConvertBenchTasks, ANameAfterTheDoubleDashIsAFile) {
    TestSupport::TempDir dir;
    const std::string clip = dir.file("-clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const std::string out = dir.mkdir("out");
    const TestSupport::WorkingFolder here(dir.path());
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--profile", "10001001", "--out", out, "-clip.mp4"}, 2},  // an unknown option
        {{"--profile", "10001001", "--out", out, "--", "-clip.mp4"}, 0},
    };
    for (const auto& c : cases) {
        const BenchRun run = runBench(c.args, dir);
        EXPECT_EQ(run.ending, "exited with " + std::to_string(c.status)) << run.output;
    }
    EXPECT_TRUE(MediaProbe::probe(out + "/-clip.mp4").first("video"));
}

// Without arguments (or with inputs but no profile) nothing starts: the
// usage is printed and the run ends with the usage status at once; --help
// prints it too.
TEST(ConvertBenchTasks, WithoutArgumentsItSaysHowToUseIt) {
    TestSupport::TempDir dir;
    const struct {
        std::vector<std::string> args;
        const char* ending;
    } cases[] = {
        {{}, "exited with 2"},
        {{dir.file("clip.mp4")}, "exited with 2"},
        {{"--help"}, "exited with 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.front());
        // The benchmark would run for minutes: a minute is plenty for the usage.
        const BenchRun run = runBench(c.args, dir, 60000);
        EXPECT_EQ(run.ending, c.ending) << run.output;
        EXPECT_NE(run.output.find("usage: convert_bench --benchmark"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("convert_bench --profile <ID> --out <folder>"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(MediaProbe::listFolder(dir.file("tmp")).empty()) << "a work folder was made";
    }
}

// Outputs are named as the program names them: a file of the user's with
// the output's name is never replaced and a folder of that name is passed
// by; the output takes the first free "<name>(n)", as does an input whose
// name an earlier input took.
TEST(ConvertBenchTasks, OutputsTakeTheProgramsFreeNamesAndReplaceNothing) {
    TestSupport::TempDir dir;
    const std::string clip = dir.file("clip5.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const std::string again = dir.mkdir("again") + "/clip5.mp4";
    ASSERT_TRUE(MediaProbe::makeClip(again, 1, 160, 120, 25));
    const std::string out = dir.mkdir("out");
    const std::string usersFile = dir.write("out/clip5.mp4", "the user's own file");
    const std::string usersFolder = dir.mkdir("out/clip5(0).mp4");
    const std::string inside = dir.write("out/clip5(0).mp4/notes.txt", "the user's notes");
    const BenchRun run = runBench({"--profile", "10001001", "--out", out, clip, again}, dir);
    ASSERT_EQ(run.ending, "exited with 0") << run.output;
    EXPECT_TRUE(TestSupport::readFile(usersFile) == "the user's own file")
        << "the user's file was replaced";
    EXPECT_EQ(TestSupport::readFile(inside), "the user's notes");
    EXPECT_EQ(MediaProbe::listFolder(usersFolder), std::vector<std::string>{"notes.txt"});
    for (const char* name : {"clip5(1).mp4", "clip5(2).mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(run.output.find(std::string("/out/") + name + "\n"), std::string::npos)
            << run.output;
        const MediaProbe::FileFacts facts = MediaProbe::probe(out + "/" + name);
        ASSERT_TRUE(facts.first("video")) << run.output;
        EXPECT_NEAR(facts.duration, 1.0, 0.1);
    }
    EXPECT_EQ(MediaProbe::listFolder(out).size(), 4u) << run.output;
}

TEST(ConvertBenchTasks, EveryFailureSaysWhy) {
    if (!BlurayFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir dir;
    const std::string missingClip = BlurayFixtures::missingClipDisc();
    ASSERT_FALSE(missingClip.empty());
    const std::string out = dir.mkdir("out");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says;  // a part of the reason
    } cases[] = {
        {"a title of a disc whose clip is missing",
         {"--profile", "10001001", "--out", out, "--title", "1", missingClip},
         "00002.m2ts"},
        {"a file that is not there",
         {"--profile", "10001001", "--out", out, dir.file("absent.mp4")},
         "cannot be opened"},
        {"a whole-disc copy of a disc whose clip is missing",
         {"--profile", "10001701", "--out", out, missingClip},
         "00002.m2ts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BenchRun run = runBench(c.args, dir);
        EXPECT_EQ(run.ending, "exited with 1") << run.output;
        const std::string reason = valueOf(run.output, "reason");
        EXPECT_NE(reason.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_TRUE(MediaProbe::listFolder(out).empty());
}

// A named pipe given as a media file (mkfifo clip.mp4) is refused before
// anything opens it, which would wait for a writer for ever: the run ends,
// its reason saying what the file is, and the file after it is converted.
TEST(ConvertBenchTasks, ANamedPipeIsRefusedBeforeItIsOpened) {
    TestSupport::TempDir dir;
    const std::string pipe = dir.file("clip.mp4");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const std::string real = dir.file("real.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(real, 1, 160, 120, 25));
    const std::string out = dir.mkdir("out");
    const BenchRun run = runBench({"--profile", "10001001", "--out", out, pipe, real}, dir, 120000);
    ASSERT_EQ(run.ending, "exited with 1") << run.output;
    EXPECT_NE(valueOf(run.output, "reason").find("\"" + pipe + "\" is a named pipe (FIFO)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(MediaProbe::listFolder(out), std::vector<std::string>{"real.mp4"}) << run.output;
}

TEST(ConvertBenchDiscCopy, TheWholeDiscIsCopiedAsTheProgramCopiesIt) {
    if (!DiscFixtures::toolsAvailable() || !BlurayFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    const struct {
        const char* name;
        std::string disc;
        const char* file;  // a file of the copy, from its folder
    } cases[] = {
        {"DVD folder", DiscFixtures::dvdFolder(), "VIDEO_TS/VIDEO_TS.IFO"},
        {"Blu-ray folder", BlurayFixtures::discFolder(), "BDMV/PLAYLIST/00000.mpls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.disc.empty());
        TestSupport::TempDir dir;
        const std::string out = dir.mkdir("out");
        // A second copy into the same folder takes the naming rule's next
        // free name.
        std::string first;
        for (int round = 0; round < 2; ++round) {
            const BenchRun run = runBench({"--profile", "10001701", "--out", out, c.disc}, dir);
            ASSERT_EQ(run.ending, "exited with 0") << run.output;
            const std::string copy = valueOf(run.output, "output");
            ASSERT_FALSE(copy.empty()) << run.output;
            const std::string original = TestSupport::readFile(c.disc + "/" + c.file);
            ASSERT_FALSE(original.empty());
            EXPECT_EQ(TestSupport::readFile(copy + "/" + c.file), original) << copy;
            // Every folder of the disc, a DVD's empty AUDIO_TS too.
            EXPECT_EQ(foldersBelow(copy), foldersBelow(c.disc)) << copy;
            const std::string name = copy.substr(copy.rfind('/') + 1);
            if (round == 0) {
                first = name;
            } else {
                EXPECT_EQ(name, first + "(0)");
            }
        }
        EXPECT_EQ(MediaProbe::listFolder(out).size(), 2u);
    }
}

TEST(ConvertBenchInterrupt, ItsWorkFolderGoesAndNoOutputLooksFinished) {
    TestSupport::TempDir dir;
    const std::string clip = longClip(dir);
    ASSERT_FALSE(clip.empty());
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string log = dir.file("bench.log");
        Bench bench({"--profile", "10001001", "--out", out, clip}, tmp, log);
        ASSERT_TRUE(bench.process().started());
        // Stopped once the converter writes its (temporary) output.
        ASSERT_TRUE(waitForOutput(bench, out))
            << "convert_bench wrote no output in 4 minutes: " << TestSupport::readFile(log);
        ASSERT_EQ(workFolders(tmp).size(), 1u) << "its work folder";
        kill(bench.pid(), signal);
        bench.process().wait(120000);
        EXPECT_TRUE(bench.process().killedBy(signal)) << bench.process().describe() << "\n"
                                                      << TestSupport::readFile(log);
        EXPECT_TRUE(MediaProbe::listFolder(tmp).empty()) << "its work folder stays";
        const std::vector<std::string> left = MediaProbe::listFolder(out);
        EXPECT_TRUE(left.empty()) << left.front() << " is left";
    }
}

// A run killed outright cannot remove its work folder; the next run removes
// it before it starts, but never the folder of a run still going (one this
// test holds locked) nor a folder only named alike, also with the very
// form of a work folder's name.
TEST(ConvertBenchInterrupt, AKilledRunsWorkFolderGoesWithTheNextRun) {
    TestSupport::TempDir dir;
    const std::string clip = longClip(dir);
    ASSERT_FALSE(clip.empty());
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    // Killed once the converter writes its (temporary) output.
    ASSERT_EQ(killedOnceItWrites(clip, out, tmp, dir.file("killed.log")), "");
    const std::vector<std::string> work = workFolders(tmp);
    ASSERT_EQ(work.size(), 1u) << "its work folder";
    const std::string killedRun = work.front();
    // A run that goes on: its folder held locked as a run holds its own.
    const std::string going = dir.mkdir("tmp/convert-bench-run-G0ing1");
    const int goingLock = open(going.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(goingLock, 0);
    ASSERT_EQ(flock(goingLock, LOCK_EX | LOCK_NB), 0);
    const std::string alike = dir.mkdir("tmp/convert-bench-run-notes");
    const std::string users = dir.mkdir("tmp/convert-bench-run-ABC123");
    dir.write("tmp/convert-bench-run-ABC123/results.txt", "the user's");
    // All of them last changed a minute ago, as after a kill long past.
    struct timespec minuteAgo[2];
    clock_gettime(CLOCK_REALTIME, &minuteAgo[0]);
    minuteAgo[0].tv_sec -= 60;
    minuteAgo[1] = minuteAgo[0];
    for (const std::string& folder : {tmp + "/" + killedRun, going, alike, users}) {
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), minuteAgo, 0), 0) << folder;
    }

    const std::string shortClip = dir.file("short.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(shortClip, 1, 160, 120, 25));
    const BenchRun next =
        runBench({"--profile", "10001001", "--out", dir.mkdir("out2"), shortClip}, dir);
    close(goingLock);
    ASSERT_EQ(next.ending, "exited with 0") << next.output;
    EXPECT_NE(next.output.find("removed " + tmp + "/" + killedRun), std::string::npos)
        << next.output;
    EXPECT_EQ(workFolders(tmp),
              (std::vector<std::string>{"convert-bench-run-ABC123", "convert-bench-run-G0ing1",
                                        "convert-bench-run-notes"}));
    EXPECT_EQ(TestSupport::readFile(users + "/results.txt"), "the user's");
}

// The records folder removed while a run converts (the user clearing the
// program's state folder): the run writes its record again, so that a kill
// after that still leaves its unfinished output and its work folder to the
// next run, which removes them.
TEST(ConvertBenchInterrupt, ARecordRemovedWhileARunGoesIsWrittenAgain) {
    TestSupport::TempDir dir;
    const std::string clip = longClip(dir);
    ASSERT_FALSE(clip.empty());
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    const std::string data = dir.mkdir("data");
    const Settings environment{{"XDG_DATA_HOME", data}};
    const std::string records = data + "/Tarvo/VideoConverter/run-records";
    const std::string log = dir.file("killed.log");
    const std::string killed =
        killedOnceItWrites(clip, out, tmp, log, environment, [&](const Bench& bench) {
            if (MediaProbe::listFolder(records).empty()) {
                return std::string("no record of the run");
            }
            const std::vector<std::string> partial = MediaProbe::listFolder(out);
            const std::vector<std::string> work = workFolders(tmp);
            if (partial.size() != 1 || work.size() != 1) {
                return std::string("not one unfinished output and one work folder");
            }
            // As rm -rf does it: the run may write its record again before
            // the folder itself goes.
            std::error_code ignored;
            std::filesystem::remove_all(records, ignored);
            // Until the run has written its record again, with what it
            // notes (a file in the folder may be a record not written yet),
            // a minute at most.
            const auto rewritten = [&] {
                for (const std::string& name : MediaProbe::listFolder(records)) {
                    const std::string record = TestSupport::readFile(records + "/" + name);
                    if (record.find(out + "/" + partial.front()) != std::string::npos &&
                        record.find(tmp + "/" + work.front()) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            };
            (void)TestSupport::waitUntil([&] { return rewritten() || !bench.running(); }, 60000);
            if (!bench.running()) {
                return "the conversion ended before it was killed: " + TestSupport::readFile(log);
            }
            return rewritten() ? std::string()
                               : "the run did not write its record again in a minute: " +
                                     TestSupport::readFile(log);
        });
    ASSERT_EQ(killed, "");
    const std::vector<std::string> work = workFolders(tmp);
    ASSERT_EQ(work.size(), 1u) << "its work folder";
    const std::string killedRun = work.front();
    ASSERT_EQ(MediaProbe::listFolder(out).size(), 1u) << "the unfinished output";

    const std::string shortClip = dir.file("short.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(shortClip, 1, 160, 120, 25));
    const BenchRun next =
        runBench({"--profile", "10001001", "--out", out, shortClip}, dir, 600000, environment);
    ASSERT_EQ(next.ending, "exited with 0") << next.output;
    EXPECT_NE(next.output.find("removed " + tmp + "/" + killedRun), std::string::npos)
        << next.output;
    EXPECT_TRUE(workFolders(tmp).empty());
    EXPECT_EQ(MediaProbe::listFolder(out), std::vector<std::string>{"short.mp4"})
        << "the killed run's unfinished output stays";
}

// Where the output folder's file system keeps no mark (FAT, exFAT; here the
// file system shim), a killed run's unfinished output cannot be told from a
// file made under its name since: the next run leaves it, and says so with
// its path on its output (its log goes with its work folder).
TEST(ConvertBenchInterrupt, WhatIsLeftWhereNoMarkExistsIsSaid) {
    TestSupport::TempDir dir;
    const std::string clip = longClip(dir);
    ASSERT_FALSE(clip.empty());
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    const Settings environment{{"XDG_DATA_HOME", dir.mkdir("data")},
                               {"LD_PRELOAD", FS_SHIM_PRELOAD},
                               {"FS_SHIM_NO_MARKS", out}};
    ASSERT_EQ(killedOnceItWrites(clip, out, tmp, dir.file("killed.log"), environment), "");
    const std::vector<std::string> partial = MediaProbe::listFolder(out);
    ASSERT_EQ(partial.size(), 1u) << "the unfinished output";

    const std::string shortClip = dir.file("short.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(shortClip, 1, 160, 120, 25));
    const BenchRun next =
        runBench({"--profile", "10001001", "--out", out, shortClip}, dir, 600000, environment);
    ASSERT_EQ(next.ending, "exited with 0") << next.output;
    EXPECT_NE(next.output.find("left " + out + "/" + partial.front() + ", "), std::string::npos)
        << next.output;
    std::vector<std::string> there = MediaProbe::listFolder(out);
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{partial.front(), "short.mp4"}));
}

// A run killed the instant it made its unfinished output or its disc copy's
// partial folder, before it noted what it made (the file system shim kills
// it at its first look at what it made): nothing shows that what is there is
// the one the run made, on a file system that keeps marks too (another
// program may have made it under that name), so the next run into the
// folder leaves it and says so ("left <path>, ..."); nothing the killed run
// left stays unsaid, and its work folder goes.
TEST(ConvertBenchInterrupt, WhatARunKilledAsItMadeItLeavesIsSaid) {
    if (!DiscFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir media;
    const std::string clip = media.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const std::string shortClip = media.file("short.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(shortClip, 1, 160, 120, 25));
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    const struct {
        const char* name;
        std::string source;
        const char* profile;
        const char* made;  // what the name of what it makes holds
    } works[] = {
        {"a conversion", clip, "10001001", ".part"},
        {"a whole DVD copy", disc, "10001701", ".partial-"},
    };
    const struct {
        const char* name;
        const char* variable;  // the shim's, for the output folder; none: as it is
    } fileSystems[] = {
        {"a file system that keeps marks", nullptr},
        {"a file system without marks", "FS_SHIM_NO_MARKS"},
    };
    for (const auto& work : works) {
        for (const auto& fileSystem : fileSystems) {
            SCOPED_TRACE(std::string(work.name) + " on " + fileSystem.name);
            TestSupport::TempDir dir;
            const std::string out = dir.mkdir("out");
            Settings environment{{"XDG_DATA_HOME", dir.mkdir("data")},
                                 {"LD_PRELOAD", FS_SHIM_PRELOAD}};
            if (fileSystem.variable != nullptr) {
                environment.emplace_back(fileSystem.variable, out);
            }
            Settings killing = environment;
            killing.emplace_back("FS_SHIM_KILL_IN", out);
            killing.emplace_back("FS_SHIM_KILL_AT", std::string("statx 1 ") + work.made);
            const BenchRun killed = runBench({"--profile", work.profile, "--out", out, work.source},
                                             dir, 600000, killing);
            ASSERT_EQ(killed.ending, "killed by signal 9") << killed.output;
            const std::vector<std::string> made = MediaProbe::listFolder(out);
            ASSERT_EQ(made.size(), 1u) << "what the killed run made";
            ASSERT_NE(made.front().find(work.made), std::string::npos) << made.front();
            ASSERT_EQ(workFolders(dir.file("tmp")).size(), 1u) << "the killed run's work folder";

            const BenchRun next = runBench({"--profile", "10001001", "--out", out, shortClip}, dir,
                                           600000, environment);
            ASSERT_EQ(next.ending, "exited with 0") << next.output;
            EXPECT_NE(next.output.find("left " + out + "/" + made.front() + ", "),
                      std::string::npos)
                << next.output;
            std::vector<std::string> there = MediaProbe::listFolder(out);
            std::sort(there.begin(), there.end());
            EXPECT_EQ(there, (std::vector<std::string>{made.front(), "short.mp4"})) << next.output;
            EXPECT_TRUE(workFolders(dir.file("tmp")).empty()) << next.output;
        }
    }
}

TEST(ConvertBenchInterrupt, ATermSignalEndsTheBenchmarkAndTheConversionUnderWay) {
    TestSupport::TempDir dir;
    const std::string tmp = dir.mkdir("tmp");
    const std::string log = dir.file("bench.log");
    // More rounds of a one-second source than any test would wait for.
    Bench bench({"--seconds", "1", "--rounds", "1000", "--tasks", "1"}, tmp, log);
    ASSERT_TRUE(bench.process().started());
    const pid_t conversion = waitForConversion(bench);
    ASSERT_GT(conversion, 0) << "no conversion started in 5 minutes: "
                             << TestSupport::readFile(log);
    const int roundsBefore = linesBeginning(TestSupport::readFile(log), "round ");
    // To the bench alone, not to the child converting at the moment.
    kill(bench.pid(), SIGTERM);
    bench.process().wait(120000);
    const std::string output = TestSupport::readFile(log);
    ASSERT_TRUE(bench.process().killedBy(SIGTERM)) << bench.process().describe() << "\n" << output;
    // The round that ended as the signal came may still be printed.
    EXPECT_LE(linesBeginning(output, "round "), roundsBefore + 1) << output;
    EXPECT_TRUE(MediaProbe::listFolder(tmp).empty()) << "its work folder stays";
    EXPECT_NE(kill(conversion, 0), 0) << "the conversion under way goes on";
    EXPECT_FALSE(bench.childLeft()) << "a conversion it started goes on";
}

// A source on a file system that never answers (every call on it waits, as
// on a network share gone) holds the run while it reads it. SIGTERM still
// ends the run, by the signal, which says that it ended as it stood and
// leaves its work folder, and the next run removes that folder.
TEST(ConvertBenchInterrupt, ATermSignalEndsARunThatWaitsOnItsSource) {
    TestSupport::TempDir dir;
    const std::string gone = dir.mkdir("gone");
    const std::string tmp = dir.mkdir("tmp");
    const std::string calls = dir.file("calls.txt");
    const std::string log = dir.file("bench.log");
    Bench bench({"--profile", "10001001", "--out", dir.mkdir("out"), gone + "/clip.mp4"}, tmp, log,
                false,
                {{"LD_PRELOAD", BLOCKED_PATH_PRELOAD},
                 {"TARVO_TEST_BLOCKED_PATH", gone},
                 {"TARVO_TEST_BLOCKED_LOG", calls}});
    ASSERT_TRUE(bench.process().started());
    (void)TestSupport::waitUntil(
        [&] { return !TestSupport::readFile(calls).empty() || !bench.running(); }, 4 * 60000);
    ASSERT_FALSE(TestSupport::readFile(calls).empty())
        << "the run never read its source: " << TestSupport::readFile(log);
    kill(bench.pid(), SIGTERM);
    bench.process().wait(120000);
    const std::string output = TestSupport::readFile(log);
    ASSERT_TRUE(bench.process().killedBy(SIGTERM)) << bench.process().describe() << "\n" << output;
    EXPECT_NE(output.find("ends as it stands"), std::string::npos) << output;
    const std::vector<std::string> work = workFolders(tmp);
    ASSERT_EQ(work.size(), 1u) << output;
    EXPECT_NE(output.find("left " + tmp + "/" + work.front()), std::string::npos) << output;

    const std::string clip = dir.file("short.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const BenchRun next =
        runBench({"--profile", "10001001", "--out", dir.mkdir("out2"), clip}, dir);
    ASSERT_EQ(next.ending, "exited with 0") << next.output;
    EXPECT_NE(next.output.find("removed " + tmp + "/" + work.front()), std::string::npos)
        << next.output;
    EXPECT_TRUE(workFolders(tmp).empty());
}

TEST(ConvertBenchInterrupt, AHangupIgnoredAtTheStartStaysIgnored) {
    TestSupport::TempDir dir;
    const std::string tmp = dir.mkdir("tmp");
    const std::string log = dir.file("bench.log");
    Bench bench({"--seconds", "1", "--rounds", "1", "--tasks", "1"}, tmp, log, true);
    ASSERT_TRUE(bench.process().started());
    // Hangups for the bench and its children, as a closed terminal sends
    // them, until the bench ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int hangups = 0;
    while (bench.running() && std::chrono::steady_clock::now() < end) {
        hangups += kill(-bench.pid(), SIGHUP) == 0 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bench.process().wait(1000);
    const std::string output = TestSupport::readFile(log);
    ASSERT_TRUE(bench.process().exitedWith(0))
        << bench.process().describe() << " after " << hangups << " hangups\n"
        << output;
    EXPECT_NE(output.find("\nratio="), std::string::npos) << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
}
