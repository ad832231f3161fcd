// convert_bench on sources that would hold it for ever: a file system that
// stops answering (FAT through FUSE whose daemon is stopped, as a network
// share that is gone) ends the run by SIGTERM whatever it waits on, from its
// first call on the source; a disc folder whose information file is a named
// pipe is refused before the disc libraries open it, by a listing and by a
// whole-disc copy, and nothing is written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "BenchCommand.h"
#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "FatFuseMount.h"
#include "MediaProbe.h"
#include "TestSupport.h"

using BenchCommand::Bench;
using BenchCommand::BenchRun;
using BenchCommand::runBench;
using BenchCommand::workFolders;

namespace {

// How long a run may take to end once its source is refused, or once it
// was told to stop: far beyond what it needs on a busy machine.
constexpr int kEndLimitMs = 90000;

}  // namespace

// Whatever a run does with a source on a mount that stopped answering, its
// call on it waits in the kernel, where no signal handler can run: SIGTERM
// still ends the run, by the signal: a run that made its work folder says
// that it ended as it stood and names the folder it leaves (the next run
// removes it); a listing, which makes nothing, ends at once.
TEST(ConvertBenchHang, ATermSignalEndsARunWaitingOnAMountThatStoppedAnswering) {
    if (!DiscFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    const std::string disc = DiscFixtures::dvdFolder();
    ASSERT_FALSE(disc.empty());
    TestSupport::TempDir media;
    const std::string clip = media.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 160, 120, 25));
    const struct {
        const char* what;
        std::vector<std::string> args;  // "@" stands for the mount's folder
        bool leavesWork;                // a work folder is made before the source is read
    } cases[] = {
        {"a conversion of a file on it",
         {"--profile", "10001001", "--out", "", "@/clip.mp4"},
         true},
        {"a listing of a DVD folder on it", {"--list", "@/disc"}, false},
        {"a whole-disc copy of a DVD folder on it",
         {"--profile", "10001701", "--out", "", "@/disc"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::FatFuseMount fat;
        if (!fat.unavailable().empty()) {
            GTEST_SKIP() << fat.unavailable();
        }
        ASSERT_TRUE(MediaProbe::run("cp '" + clip + "' '" + fat.folder() + "/clip.mp4' && cp -r '" +
                                    disc + "' '" + fat.folder() + "/disc'"));
        TestSupport::TempDir dir;
        const std::string tmp = dir.mkdir("tmp");
        const std::string log = dir.file("bench.log");
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            if (arg.empty()) {
                arg = dir.mkdir("out");
            } else if (arg[0] == '@') {
                arg = fat.folder() + arg.substr(1);
            }
        }
        fat.stopAnswering();
        Bench bench(args, tmp, log);
        ASSERT_TRUE(bench.process().started());
        (void)TestSupport::waitUntil(
            [&] { return TestSupport::fuseWaiters(bench.pid()) > 0 || !bench.running(); },
            4 * 60000);
        ASSERT_TRUE(TestSupport::fuseWaiters(bench.pid()) > 0)
            << "the run never waited on the mount: " << TestSupport::readFile(log);
        kill(bench.pid(), SIGTERM);
        bench.process().wait(kEndLimitMs);
        const std::string output = TestSupport::readFile(log);
        fat.release();
        ASSERT_TRUE(bench.process().killedBy(SIGTERM)) << bench.process().describe() << "\n"
                                                       << output;
        const std::vector<std::string> work = workFolders(tmp);
        ASSERT_EQ(work.size(), c.leavesWork ? 1u : 0u) << output;
        if (c.leavesWork) {
            EXPECT_NE(output.find("ends as it stands"), std::string::npos) << output;
            EXPECT_NE(output.find("left " + tmp + "/" + work.front()), std::string::npos) << output;
        }
    }
}

// A disc folder whose information file is a named pipe (no writer ever
// comes): the disc is refused, naming the pipe, before the disc library
// opens it, when it is listed and when it is copied whole; nothing is
// written into the output folder.
TEST(ConvertBenchHang, ADiscFolderHoldingAPipeIsRefused) {
    if (!DiscFixtures::toolsAvailable() || !BlurayFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir dir;
    const std::string dvd = dir.file("dvd");
    ASSERT_TRUE(DiscFixtures::copyDvdFolder(dvd));
    const std::string bluray = dir.file("bluray");
    const std::string blurayDisc = BlurayFixtures::discFolder();
    ASSERT_FALSE(blurayDisc.empty());
    ASSERT_TRUE(BlurayFixtures::copyDisc(blurayDisc, bluray));
    const struct {
        const char* disc;
        std::string root;
        std::string pipe;
    } discs[] = {
        {"a DVD folder", dvd, dvd + "/VIDEO_TS/VIDEO_TS.IFO"},
        {"a Blu-ray folder", bluray, bluray + "/BDMV/index.bdmv"},
    };
    for (const auto& d : discs) {
        ASSERT_EQ(::unlink(d.pipe.c_str()), 0) << d.pipe;
        ASSERT_EQ(::mkfifo(d.pipe.c_str(), 0644), 0) << d.pipe;
        const struct {
            const char* work;
            bool copy;
        } works[] = {{"listed", false}, {"copied whole", true}};
        for (const auto& w : works) {
            SCOPED_TRACE(std::string(d.disc) + " " + w.work);
            const std::string out = dir.mkdir(std::string("out-") + d.disc + "-" + w.work);
            const std::vector<std::string> args =
                w.copy ? std::vector<std::string>{"--profile", "10001701", "--out", out, d.root}
                       : std::vector<std::string>{"--list", d.root};
            const BenchRun run = runBench(args, dir, kEndLimitMs);
            EXPECT_EQ(run.ending, "exited with 1") << run.output;
            EXPECT_NE(run.output.find("\"" + d.pipe + "\" is a named pipe"), std::string::npos)
                << run.output;
            EXPECT_TRUE(MediaProbe::listFolder(out).empty()) << run.output;
        }
    }
}
