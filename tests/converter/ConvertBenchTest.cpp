// convert_bench as a command line: its tasks are made as the program makes
// them (a clip whose frame rate changes converts whole), a whole-disc copy
// with the full-disc copy profile, a reason for every failure, file names
// after "--", and no work folder or finished-looking output left behind
// when it is interrupted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"
#include "TestSupport.h"

namespace {

struct BenchRun {
    int status = -1;     // exit status; -1 when it did not exit by itself
    std::string output;  // stdout and stderr
};

// Starts convert_bench with args, its temporary folders inside tmp and its
// output into log; the child's id, -1 when it cannot start.
pid_t startBench(const std::vector<std::string>& args, const std::string& tmp,
                 const std::string& log) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
    }
    setenv("TMPDIR", tmp.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(CONVERT_BENCH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(CONVERT_BENCH, argv.data());
    _exit(127);
}

// Waits up to seconds for the child; its exit status, 128 + the signal that
// ended it, or -1 when it was still running (it is then killed).
int waitBench(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs convert_bench to its end (ten minutes at most) in dir.
BenchRun runBench(const std::vector<std::string>& args, const TestSupport::TempDir& dir) {
    const std::string tmp = dir.mkdir("tmp");
    const std::string log = dir.file("bench.log");
    BenchRun run;
    const pid_t pid = startBench(args, tmp, log);
    if (pid < 0) {
        return run;
    }
    run.status = waitBench(pid, 600);
    run.output = TestSupport::readFile(log);
    return run;
}

// The value of "key=" on the run's first line that has it; "" without.
std::string valueOf(const std::string& output, const std::string& key) {
    const std::size_t at = output.find("  " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + key.size() + 3;
    return output.substr(from, output.find('\n', from) - from);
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
    ASSERT_EQ(run.status, 0) << run.output;
    const MediaProbe::FileFacts facts = MediaProbe::probe(out + "/changing-rate.mp4", true);
    ASSERT_TRUE(facts.first("video")) << run.output;
    EXPECT_NEAR(facts.first("video")->frames, 450, 2) << run.output;
    EXPECT_NEAR(facts.duration, 10.0, 0.2);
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
        EXPECT_EQ(run.status, c.status) << run.output;
    }
    EXPECT_TRUE(MediaProbe::probe(out + "/-clip.mp4").first("video"));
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
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string reason = valueOf(run.output, "reason");
        EXPECT_NE(reason.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_TRUE(MediaProbe::listFolder(out).empty());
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
            ASSERT_EQ(run.status, 0) << run.output;
            const std::string copy = valueOf(run.output, "output");
            ASSERT_FALSE(copy.empty()) << run.output;
            const std::string original = TestSupport::readFile(c.disc + "/" + c.file);
            ASSERT_FALSE(original.empty());
            EXPECT_EQ(TestSupport::readFile(copy + "/" + c.file), original) << copy;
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
    const std::string clip = dir.file("long.mp4");
    // Long enough that the conversion is still running when it is stopped.
    ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i testsrc2=s=640x360:r=25:d=240 -c:v libx264 "
                                   "-preset ultrafast -g 25 " +
                                   clip));
    const std::string out = dir.mkdir("out");
    const std::string tmp = dir.mkdir("tmp");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string log = dir.file("bench.log");
        const pid_t pid =
            startBench({"--profile", "10001001", "--out", out, clip}, tmp, log);
        ASSERT_GT(pid, 0);
        // Stopped once the converter writes its (temporary) output.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < end) {
            writing = !MediaProbe::listFolder(out).empty();
            int status = 0;
            if (!writing && waitpid(pid, &status, WNOHANG) == pid) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!writing) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "convert_bench wrote no output in 4 minutes: "
                   << TestSupport::readFile(log);
        }
        ASSERT_EQ(MediaProbe::listFolder(tmp).size(), 1u) << "its work folder";
        kill(pid, signal);
        const int status = waitBench(pid, 120);
        EXPECT_EQ(status, 128 + signal) << TestSupport::readFile(log);
        EXPECT_TRUE(MediaProbe::listFolder(tmp).empty()) << "its work folder stays";
        const std::vector<std::string> left = MediaProbe::listFolder(out);
        EXPECT_TRUE(left.empty()) << left.front() << " is left";
    }
}
