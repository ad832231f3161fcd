// Ranges copied through convert_bench as the program copies them: chapters
// of a Blu-ray title (one clip, or several) and of DVD titles (PAL and NTSC,
// in closed and open groups of pictures), a long NTSC DVD title whole and
// its last chapter, chapters of a DVD title of several VOB files and that
// title whole, trimmed files and a split part of one, each into Matroska or
// MP4 (CopiedRanges.h).
// Every output begins with the key picture at or before its range's start
// and ends with the range's last picture; the task finishes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "BenchCommand.h"
#include "BlurayFixtures.h"
#include "CopiedRanges.h"
#include "DiscFixtures.h"
#include "TestSupport.h"

using BenchCommand::BenchRun;
using BenchCommand::runBench;
using BenchCommand::valueOf;

namespace {

// The number convert_bench gives the title of disc playing the play list
// named; 0 when it lists none.
int titleNumber(const std::string& disc, const std::string& playList,
                const TestSupport::TempDir& dir) {
    const BenchRun run = runBench({"--list", disc}, dir);
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        int number = 0;
        char list[64] = {};
        if (std::sscanf(line.c_str(), "title %d playlist=%63s", &number, list) == 2 &&
            list == playList) {
            return number;
        }
    }
    return 0;
}

}  // namespace

TEST(ConvertBenchRanges, ACopyBeginsWithTheKeyPictureAtOrBeforeItsRangeAndEndsWithIt) {
    if (!BlurayFixtures::toolsAvailable() || !DiscFixtures::toolsAvailable()) {
        GTEST_SKIP() << "the disc tools are missing";
    }
    TestSupport::TempDir dir;
    const std::string bluray = BlurayFixtures::countedDisc();
    ASSERT_FALSE(bluray.empty());
    int n = 0;
    for (const CopiedRanges::Case& c : CopiedRanges::cases()) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.mkdir("out" + std::to_string(++n));
        std::vector<std::string> args = {"--profile", std::to_string(c.profile), "--out", out};
        if (CopiedRanges::isFile(c.source)) {
            const std::string file = CopiedRanges::countedFile(c.source);
            ASSERT_FALSE(file.empty());
            std::ostringstream range;
            range << CopiedRanges::fileTime(c.from, c.source) << "-"
                  << CopiedRanges::fileTime(c.to, c.source);
            args.insert(args.end(), {"--range", range.str(), file});
        } else {
            const bool isDvd = CopiedRanges::isDvd(c.source);
            const int title =
                isDvd ? 1 : titleNumber(bluray, CopiedRanges::playList(c.source), dir);
            ASSERT_GT(title, 0) << "no title plays " << CopiedRanges::playList(c.source);
            args.insert(args.end(), {"--title", std::to_string(title)});
            if (c.firstChapter > 0) {
                args.insert(args.end(), {"--chapters", std::to_string(c.firstChapter) + "-" +
                                                           std::to_string(c.lastChapter)});
            }
            const std::string disc = isDvd ? CopiedRanges::dvdFolder(c.source) : bluray;
            ASSERT_FALSE(disc.empty());
            args.push_back(disc);
        }
        const BenchRun run = runBench(args, dir);
        ASSERT_EQ(valueOf(run.output, "state"), "5 (finished)") << run.output;
        const std::string output = valueOf(run.output, "output");
        EXPECT_EQ(CopiedRanges::problem(output, c), "") << output;
    }
}
