// Sources as users get them when something went wrong (DamagedSources.h),
// converted on the program's own road (convert_bench makes each task as the
// program makes it): a file cut short fails on every route, whatever
// streams the profile keeps, its reason saying where its data end; damage
// in the middle of a file fails a copy as it fails a re-encode; a source
// that grows while it is converted fails, saying so. The whole sources
// finish on every route, and a size split of a source whose sound ends
// before its pictures holds every picture, the parts after the sound's end
// the pictures alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCommand.h"
#include "CountedPictures.h"
#include "DamagedSources.h"
#include "LengthFixtures.h"
#include "TestSupport.h"

namespace {

constexpr int kMp4Video = 10001001;        // re-encodes pictures and sound into MP4
constexpr int kMkvVideo = 10001003;        // the same into Matroska
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr double kSeconds = 6.0;
// The parts of a size split: a fraction of what the re-encodes here make.
const char kPartBytes[] = "120000";

// How a user converts a file: a profile, and the options of the task.
struct Route {
    std::string name;
    int profile;
    std::vector<std::string> extra;
};

const std::vector<Route>& routes() {
    static const std::vector<Route> kRoutes{
        {"re-encode", kMp4Video, {}},
        {"MKV copy", kMkvCopy, {}},
        {"copy into the same format", kSameFormatCopy, {}},
        {"split by size", kMp4Video, {"--split-size", kPartBytes}},
    };
    return kRoutes;
}

// The file name of a writer's source changed by what was done to it:
// "ffmpeg.mkv" cut to 70 % is "ffmpeg-cut70.mkv".
std::string changedName(const std::string& name, const std::string& change) {
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + change + name.substr(dot);
}

// Each input's outcome on route, in order; fewer with a failure added when
// the run did not tell them all.
std::vector<BenchCommand::Outcome> convert(const Route& route,
                                           const std::vector<std::string>& inputs,
                                           const TestSupport::TempDir& dir,
                                           const BenchCommand::Settings& settings = {}) {
    std::string problem;
    const std::vector<BenchCommand::Outcome> outcomes =
        BenchCommand::convertEach(route.profile, inputs, dir, &problem, route.extra, settings);
    if (!problem.empty()) {
        ADD_FAILURE() << route.name << ": " << problem;
    }
    return outcomes;
}

// "" when reason is a failure of the source at path as cut short: it names
// the source and where its data end.
std::string truncationProblem(const std::string& path, const std::string& reason) {
    const std::string begins = "The source \"" + path + "\" ends at ";
    return reason.compare(0, begins.size(), begins) == 0
               ? ""
               : "the reason does not begin \"" + begins + "\": " + reason;
}

class ConverterCutSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        whole_ = folder_->mkdir("whole");
        for (const DamagedSources::Writer& w : DamagedSources::writers(kSeconds)) {
            if (!w.make(whole_ + "/" + w.name)) {
                failed_ = w.name;
                return;
            }
        }
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string wholeOf(const DamagedSources::Writer& w) { return whole_ + "/" + w.name; }

    static std::unique_ptr<TestSupport::TempDir> folder_;
    static std::string whole_;
    static std::string failed_;
};

std::unique_ptr<TestSupport::TempDir> ConverterCutSources::folder_;
std::string ConverterCutSources::whole_;
std::string ConverterCutSources::failed_;

}  // namespace

TEST_F(ConverterCutSources, WholeSourcesFinishOnEveryRoute) {
    ASSERT_EQ(failed_, "");
    std::vector<std::string> sources;
    for (const DamagedSources::Writer& w : DamagedSources::writers(kSeconds)) {
        sources.push_back(wholeOf(w));
    }
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.name);
        const std::vector<BenchCommand::Outcome> outcomes = convert(route, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(outcomes[i].state, "finished") << sources[i] << ": " << outcomes[i].reason;
        }
    }
}

// Cut at a share of its bytes as a download that did not finish, or inside
// its last cluster: every writer's file, on every route.
TEST_F(ConverterCutSources, FilesCutShortFailOnEveryRouteSayingWhereTheirDataEnd) {
    ASSERT_EQ(failed_, "");
    const TestSupport::TempDir cuts;
    std::vector<std::string> sources;
    for (const DamagedSources::Writer& w : DamagedSources::writers(kSeconds)) {
        for (const double share : {0.5, 0.7, 0.9, 0.995}) {
            sources.push_back(cuts.file(
                changedName(w.name, "cut" + std::to_string(static_cast<int>(share * 1000)))));
            ASSERT_TRUE(DamagedSources::cutTo(wholeOf(w), sources.back(), share))
                << sources.back();
        }
        if (w.name.find(".mkv") != std::string::npos) {
            sources.push_back(cuts.file(changedName(w.name, "in-last-cluster")));
            ASSERT_TRUE(DamagedSources::cutInsideLastCluster(wholeOf(w), sources.back()))
                << sources.back();
        }
    }
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.name);
        const std::vector<BenchCommand::Outcome> outcomes = convert(route, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(sources[i]);
            EXPECT_EQ(outcomes[i].state, "error") << outcomes[i].output;
            if (outcomes[i].state == "error") {
                EXPECT_EQ(truncationProblem(sources[i], outcomes[i].reason), "");
            }
        }
    }
}

// A stretch zeroed or inverted in the middle, as a failing disk leaves it:
// the copies fail as the re-encode does, naming where the source is
// damaged.
TEST_F(ConverterCutSources, DamageInTheMiddleFailsCopiesAsItFailsReEncodes) {
    ASSERT_EQ(failed_, "");
    struct Damage {
        std::string writer;
        std::string change;
        std::function<bool(const std::string&)> apply;
    };
    const auto zero64k = [](const std::string& p) { return DamagedSources::zeroMiddle(p, 65536); };
    const auto flip2 = [](const std::string& p) { return DamagedSources::flipMiddle(p, 0.02); };
    const std::vector<Damage> damages{
        {"ffmpeg-remux.avi", "zeroed", zero64k},   {"ffmpeg.mkv", "flipped", flip2},
        {"mkvmerge-subtitle.mkv", "flipped", flip2}, {"dvdauthor.vob", "flipped", flip2},
        {"ffmpeg-faststart.mp4", "zeroed", zero64k}, {"ffmpeg.ts", "flipped", flip2},
        {"ffmpeg.ogg", "zeroed", zero64k},
    };
    const TestSupport::TempDir damaged;
    std::vector<std::string> sources;
    for (const Damage& d : damages) {
        sources.push_back(damaged.file(changedName(d.writer, d.change)));
        ASSERT_TRUE(DamagedSources::cutTo(whole_ + "/" + d.writer, sources.back(), 1.0));
        ASSERT_TRUE(d.apply(sources.back())) << sources.back();
    }
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        SCOPED_TRACE(route.name);
        const std::vector<BenchCommand::Outcome> outcomes = convert(route, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(sources[i]);
            EXPECT_EQ(outcomes[i].state, "error") << outcomes[i].output;
            EXPECT_NE(outcomes[i].reason.find("The source \"" + sources[i] + "\" is damaged at "),
                      std::string::npos)
                << outcomes[i].reason;
        }
    }
}

// A DVD title whose VOB lost a stretch in the middle, copied as the
// program's title tasks copy it and re-encoded.
TEST_F(ConverterCutSources, DamageInADvdTitleFailsCopiesAsItFailsReEncodes) {
    ASSERT_EQ(failed_, "");
    const TestSupport::TempDir discs;
    const std::string disc = discs.path() + "/disc";
    ASSERT_TRUE(DamagedSources::dvdFolder(disc, 2 * kSeconds));
    ASSERT_TRUE(DamagedSources::flipMiddle(disc + "/VIDEO_TS/VTS_01_1.VOB", 0.02));
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        if (!route.extra.empty()) {
            continue;  // a title is not cut to a size
        }
        SCOPED_TRACE(route.name);
        Route ofTitle = route;
        ofTitle.extra = {"--title", "1"};
        const std::vector<BenchCommand::Outcome> outcomes =
            convert(ofTitle, {disc + "/VIDEO_TS"}, dir);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].state, "error") << outcomes[0].output;
        EXPECT_NE(outcomes[0].reason.find(" is damaged at "), std::string::npos)
            << outcomes[0].reason;
    }
}

// A recording still being written when its conversion begins (the ffmpeg
// command line writing in real time): the conversion's reading is held
// until the file has grown, so it grows while it is converted for sure.
TEST_F(ConverterCutSources, ASourceThatGrowsWhileItIsConvertedFails) {
    for (const std::string name : {"recording.ts", "recording.mkv"}) {
        SCOPED_TRACE(name);
        const TestSupport::TempDir dir;
        const std::string path = dir.file(name);
        const DamagedSources::Recording recording(path, 60);
        ASSERT_TRUE(recording.holds(100000, 60000)) << "the recording did not begin";
        for (const Route& route : routes()) {
            SCOPED_TRACE(route.name);
            const std::string note = dir.file(route.name + ".note");
            const BenchCommand::Settings hold{{"LD_PRELOAD", GROWTH_HOLD_PRELOAD},
                                              {"GROWTH_HOLD", "kv-reader"},
                                              {"GROWTH_HOLD_FILE", path},
                                              {"GROWTH_HOLD_NOTE", note}};
            TestSupport::TempDir run;
            const std::vector<BenchCommand::Outcome> outcomes = convert(route, {path}, run, hold);
            ASSERT_EQ(outcomes.size(), 1u);
            ASSERT_EQ(TestSupport::readFile(note), "grew\n");
            EXPECT_EQ(outcomes[0].state, "error") << outcomes[0].output;
            EXPECT_NE(outcomes[0].reason.find("The source \"" + path +
                                              "\" changed while it was converted: it grew from "),
                      std::string::npos)
                << outcomes[0].reason;
        }
    }
}

// Pictures for 10 s and sound for the first 2 s, cut into parts of a size:
// the parts after the sound's end hold the pictures alone, and together the
// parts show every picture once, in order.
TEST_F(ConverterCutSources, ASizeSplitHoldsThePicturesAfterTheSoundsEnd) {
    constexpr int kPictures = 250;
    const TestSupport::TempDir sources;
    for (const std::string name : {"sound-ends-first.mp4", "sound-ends-first.mkv"}) {
        const std::string path = sources.file(name);
        ASSERT_TRUE(LengthFixtures::ffmpeg(
            "-f lavfi -i \"nullsrc=s=160x120:r=25:d=10," + CountedPictures::counterFilter(0) +
            "\" -f lavfi -i sine=frequency=440:duration=2 -c:v libx264 -preset ultrafast -g 25 "
            "-pix_fmt yuv420p -c:a aac " +
            LengthFixtures::quoted(path)));
        for (const int profile : {kMp4Video, kMkvVideo}) {
            SCOPED_TRACE(name + " by profile " + std::to_string(profile));
            TestSupport::TempDir dir;
            const Route split{"split by size", profile, {"--split-size", "40000"}};
            const std::vector<BenchCommand::Outcome> outcomes = convert(split, {path}, dir);
            ASSERT_EQ(outcomes.size(), 1u);
            ASSERT_EQ(outcomes[0].state, "finished") << outcomes[0].reason;
            // The parts in their order.
            const std::string out = dir.path() + "/out" + std::to_string(profile);
            std::map<int, std::string> parts;
            for (const std::string& file : TestSupport::namesIn(out)) {
                const std::size_t at = file.find("_Part");
                if (at != std::string::npos) {
                    parts[std::atoi(file.c_str() + at + 5)] = out + "/" + file;
                }
            }
            EXPECT_GE(parts.size(), 3u);
            std::vector<int> shown;
            for (const auto& [number, part] : parts) {
                const std::vector<int> ofPart = CountedPictures::shownNumbers(part);
                shown.insert(shown.end(), ofPart.begin(), ofPart.end());
            }
            EXPECT_EQ(CountedPictures::seriesProblem(shown, 0, 0, kPictures - 1, 0), "");
        }
    }
}
