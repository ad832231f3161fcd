// Sources the tools users have write (ToolSources.h), converted on the
// program's own road: convert_bench makes each task as the program makes it.
// mkvmerge's remuxes, ffmpeg's cuts with edit lists, LAME's MP3s and
// streamed WAVs finish on both copies, each output holding every sound
// packet of its source and its pictures from their key picture on, and on
// a re-encode, each picture once at the source's rate; merged into one
// file, each part's sound goes on without a jump; the sources that
// lost the least their grounds cannot excuse (media files, a DVD's title
// and a Blu-ray's) fail on both routes. The main window's suite converts
// rows of the same table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "LengthCases.h"
#include "TestSupport.h"
#include "ToolSources.h"

namespace {

constexpr int kMp4Video = 10001001;        // re-encodes pictures and sound
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

class ConverterToolSources : public ::testing::Test {
protected:
    // The rows' sources, made once for the suite: the table's rows of a
    // route, and the cut sources.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        LengthCases::makeAll(ToolSources::sources(), folder_->mkdir("clean"), &failed_);
        if (failed_.empty()) {
            cut_ = LengthCases::makeAll(ToolSources::cutSources(), folder_->mkdir("cut"), &failed_);
        }
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The sources of the rows of route, in the order of ToolSources::rowsOf
    // (made where LengthCases::makeAll makes them).
    static std::vector<std::string> sourcesOf(ToolSources::Route route) {
        std::vector<std::string> paths;
        for (const ToolSources::Source& s : ToolSources::rowsOf(route)) {
            paths.push_back(folder_->path() + "/clean/" + s.name);
        }
        return paths;
    }

    // Each source's outcome of profile, in their order; fewer with a
    // failure added when the run did not tell them all.
    static std::vector<BenchCommand::Outcome> convert(int profile,
                                                      const std::vector<std::string>& paths,
                                                      const TestSupport::TempDir& dir) {
        std::string problem;
        const std::vector<BenchCommand::Outcome> outcomes =
            BenchCommand::convertEach(profile, paths, dir, &problem);
        if (!problem.empty()) {
            ADD_FAILURE() << problem;
        }
        return outcomes;
    }

    static std::unique_ptr<TestSupport::TempDir> folder_;
    static std::vector<std::string> cut_;
    static std::string failed_;
};

std::unique_ptr<TestSupport::TempDir> ConverterToolSources::folder_;
std::vector<std::string> ConverterToolSources::cut_;
std::string ConverterToolSources::failed_;

}  // namespace

TEST_F(ConverterToolSources, CopiesHoldEverySoundPacketAndThePicturesFromTheirKeyPicture) {
    ASSERT_EQ(failed_, "");
    const std::vector<ToolSources::Source> rows = ToolSources::rowsOf(ToolSources::kCopy);
    const std::vector<std::string> sources = sourcesOf(ToolSources::kCopy);
    TestSupport::TempDir dir;
    for (const int profile : {kMkvCopy, kSameFormatCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        const std::vector<BenchCommand::Outcome> outcomes = convert(profile, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(outcomes[i].state, "finished") << outcomes[i].reason;
            if (outcomes[i].state == "finished") {
                EXPECT_EQ(ToolSources::copyProblem(rows[i], sources[i], outcomes[i].output), "");
            }
        }
    }
}

TEST_F(ConverterToolSources, ReEncodesShowEachPictureOnceAtTheSourcesRate) {
    ASSERT_EQ(failed_, "");
    const std::vector<ToolSources::Source> rows = ToolSources::rowsOf(ToolSources::kReEncode);
    const std::vector<std::string> sources = sourcesOf(ToolSources::kReEncode);
    TestSupport::TempDir dir;
    const std::vector<BenchCommand::Outcome> outcomes = convert(kMp4Video, sources, dir);
    ASSERT_EQ(outcomes.size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(outcomes[i].state, "finished") << outcomes[i].reason;
        if (outcomes[i].state == "finished") {
            EXPECT_EQ(ToolSources::reEncodeProblem(rows[i], outcomes[i].output), "");
        }
    }
}

TEST_F(ConverterToolSources, AMergeKeepsEachPartsSoundContinuous) {
    ASSERT_EQ(failed_, "");
    const std::vector<ToolSources::Source> rows = ToolSources::rowsOf(ToolSources::kMerge);
    TestSupport::TempDir dir;
    std::string problem;
    const BenchCommand::Outcome merged =
        BenchCommand::convertMerged(kMp4Video, sourcesOf(ToolSources::kMerge), dir, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(merged.state, "finished") << merged.reason;
    EXPECT_EQ(ToolSources::mergeProblem(rows, merged.output), "");
}

TEST_F(ConverterToolSources, SourcesShortOfWhatTheirGroundsOweFailOnEveryRoute) {
    ASSERT_EQ(failed_, "");
    const std::vector<ToolSources::Cut>& rows = ToolSources::cutSources();
    // The media files in one run; each disc's title in a run of its own.
    std::vector<std::size_t> files;
    std::vector<std::string> filePaths;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == ToolSources::Cut::File) {
            files.push_back(i);
            filePaths.push_back(cut_[i]);
        }
    }
    TestSupport::TempDir dir;
    for (const int profile : {kMp4Video, kMkvCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        std::vector<BenchCommand::Outcome> outcomes(rows.size());
        const std::vector<BenchCommand::Outcome> ofFiles = convert(profile, filePaths, dir);
        ASSERT_EQ(ofFiles.size(), files.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            outcomes[files[f]] = ofFiles[f];
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].kind != ToolSources::Cut::File) {
                const std::string disc =
                    cut_[i] + (rows[i].kind == ToolSources::Cut::Dvd ? "/VIDEO_TS" : "");
                std::string problem;
                const std::vector<BenchCommand::Outcome> ofTitle =
                    BenchCommand::convertEach(profile, {disc}, dir, &problem, {"--title", "1"});
                ASSERT_EQ(ofTitle.size(), 1u) << rows[i].name << ": " << problem;
                outcomes[i] = ofTitle.front();
            }
        }
        for (std::size_t i = 0; i < cut_.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(outcomes[i].state, "error") << outcomes[i].output;
            EXPECT_EQ(ToolSources::reasonProblem(rows[i], cut_[i], outcomes[i].reason), "");
        }
    }
}
