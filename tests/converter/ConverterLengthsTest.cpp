// What a source owes, judged on the program's own road: convert_bench makes
// each task as the program makes it (the AV manager's locator, the profile
// fitted to the source, the task's timeline started as the conversion
// window starts it). The clean sources of LengthCases.h finish on copies
// and re-encodes, their outputs holding the whole length; its cut sources
// fail naming where their data stop. The main window's suite converts the
// same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BenchCommand.h"
#include "LengthCases.h"
#include "TestSupport.h"

namespace {

constexpr int kMp4Video = 10001001;        // re-encodes pictures and sound
constexpr int kWmvVideo = 10001006;        // into ASF, which gives each stream the file's length
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

using BenchCommand::Outcome;

// The outcome of each source, in their order, of converting them all with
// profile; fewer when the run did not end by itself or left a source untold
// (a failure is added saying so).
std::vector<Outcome> outcomesOf(int profile, const std::vector<std::string>& sources,
                                const TestSupport::TempDir& dir) {
    std::string problem;
    const std::vector<Outcome> outcomes = BenchCommand::convertEach(profile, sources, dir, &problem);
    if (!problem.empty()) {
        ADD_FAILURE() << problem;
    }
    return outcomes;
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
