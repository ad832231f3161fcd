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

#include <algorithm>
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
    std::vector<std::string> extra{"--at-once", "2"};
    extra.insert(extra.end(), route.extra.begin(), route.extra.end());
    const std::vector<BenchCommand::Outcome> outcomes =
        BenchCommand::convertEach(route.profile, inputs, dir, &problem, extra, settings);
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
    // The writers' whole sources, made once for the run.
    static bool madeWhole() {
        std::string failed;
        whole_ = DamagedSources::madeOnce(kSeconds, &failed);
        EXPECT_NE(whole_, "") << failed << " could not be made";
        return !whole_.empty();
    }

    static std::string wholeOf(const DamagedSources::Writer& w) { return whole_ + "/" + w.name; }

    static std::string whole_;
};

std::string ConverterCutSources::whole_;

}  // namespace

TEST_F(ConverterCutSources, WholeSourcesFinishOnEveryRoute) {
    ASSERT_TRUE(madeWhole());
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

// Cut at a share of its bytes as a download that did not finish (each
// writer's file at two of the shares, the shares taken in turn), or inside
// its last cluster: on every route.
TEST_F(ConverterCutSources, FilesCutShortFailOnEveryRouteSayingWhereTheirDataEnd) {
    ASSERT_TRUE(madeWhole());
    const double shares[] = {0.5, 0.7, 0.9, 0.995};
    const TestSupport::TempDir cuts;
    std::vector<std::string> sources;
    std::size_t turn = 0;
    for (const DamagedSources::Writer& w : DamagedSources::writers(kSeconds)) {
        for (const std::size_t at : {turn % 4, (turn + 2) % 4}) {
            sources.push_back(cuts.file(
                changedName(w.name, "cut" + std::to_string(static_cast<int>(shares[at] * 1000)))));
            ASSERT_TRUE(DamagedSources::cutTo(wholeOf(w), sources.back(), shares[at]))
                << sources.back();
        }
        ++turn;
        if (w.name.find(".mkv") != std::string::npos) {
            sources.push_back(cuts.file(changedName(w.name, "in-last-cluster")));
            ASSERT_TRUE(DamagedSources::cutInsideLastCluster(wholeOf(w), sources.back()))
                << sources.back();
        }
    }
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        if (route.profile == kSameFormatCopy) {
            continue;  // copied as the MKV copy copies them
        }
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

// "" when outcome is the failure of the source at path as damaged.
std::string damageProblem(const std::string& path, const BenchCommand::Outcome& outcome) {
    if (outcome.state != "error") {
        return "it ended " + outcome.state + " (" + outcome.output + ")";
    }
    const std::string told = "The source \"" + path + "\" is damaged at ";
    return outcome.reason.compare(0, told.size(), told) == 0 ? "" : "reason: " + outcome.reason;
}

// A stretch zeroed or inverted in the middle, as a failing disk leaves it:
// a copy, which would carry the hole (and the damaged pictures about it),
// fails naming where the source is damaged; so does a re-encode that would
// lose more than a few per cent of the pictures (a VOB's damage here loses
// fewer, which a re-encode leaves out).
TEST_F(ConverterCutSources, DamageInTheMiddleFailsCopiesAsItFailsReEncodes) {
    ASSERT_TRUE(madeWhole());
    struct Damage {
        std::string writer;
        std::string change;
        std::function<bool(const std::string&)> apply;
        bool reEncodeFails;
    };
    const auto zero64k = [](const std::string& p) { return DamagedSources::zeroMiddle(p, 65536); };
    const auto flip2 = [](const std::string& p) { return DamagedSources::flipMiddle(p, 0.02); };
    const std::vector<Damage> damages{
        {"ffmpeg-remux.avi", "zeroed", zero64k, true},
        {"ffmpeg.mkv", "flipped", flip2, true},
        {"mkvmerge-subtitle.mkv", "flipped", flip2, true},
        {"mkvmerge-two-sounds.mkv", "zeroed", zero64k, true},
        {"ffmpeg.ts", "zeroed", zero64k, true},
        {"ffmpeg.ogg", "zeroed", zero64k, false},
        {"dvdauthor.vob", "flipped", flip2, false},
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
        const bool copy = route.profile == kMkvCopy || route.profile == kSameFormatCopy;
        const std::vector<BenchCommand::Outcome> outcomes = convert(route, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (copy || damages[i].reEncodeFails) {
                EXPECT_EQ(damageProblem(sources[i], outcomes[i]), "") << sources[i];
            }
        }
    }
}

// A DVD title whose VOB lost a stretch in the middle, copied as the
// program's title tasks copy it: the copies fail as a copy of the VOB
// alone does.
TEST_F(ConverterCutSources, DamageInADvdTitleFailsCopiesAsItFailsReEncodes) {
    ASSERT_TRUE(madeWhole());
    const TestSupport::TempDir discs;
    const std::string disc = discs.path() + "/disc";
    ASSERT_EQ(std::system(("cp -r " + LengthFixtures::quoted(whole_ + "/disc") + " " +
                           LengthFixtures::quoted(disc))
                              .c_str()),
              0);
    ASSERT_TRUE(DamagedSources::flipMiddle(disc + "/VIDEO_TS/VTS_01_1.VOB", 0.02));
    TestSupport::TempDir dir;
    for (const Route& route : routes()) {
        if (route.profile == kMp4Video) {
            continue;  // the re-encodes leave the few pictures lost out
        }
        SCOPED_TRACE(route.name);
        Route ofTitle = route;
        ofTitle.extra = {"--title", "1"};
        const std::vector<BenchCommand::Outcome> outcomes =
            convert(ofTitle, {disc + "/VIDEO_TS"}, dir);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(damageProblem(disc + "/VIDEO_TS", outcomes[0]), "");
    }
}

// A recording still being written when its conversion begins (the ffmpeg
// command line writing in real time): the conversion's reading is held
// until the file has grown, so it grows while it is converted for sure.
TEST_F(ConverterCutSources, ASourceThatGrowsWhileItIsConvertedFails) {
    struct Growing {
        std::string name;
        std::vector<std::string> routes;
    };
    const std::vector<Growing> recordings{
        {"recording.ts", {"re-encode", "MKV copy", "split by size"}},
        {"recording.mkv", {"re-encode", "copy into the same format"}},
    };
    for (const Growing& g : recordings) {
        SCOPED_TRACE(g.name);
        const TestSupport::TempDir dir;
        const std::string path = dir.file(g.name);
        const DamagedSources::Recording recording(path, 60);
        ASSERT_TRUE(recording.holds(100000, 60000)) << "the recording did not begin";
        for (const Route& route : routes()) {
            if (std::find(g.routes.begin(), g.routes.end(), route.name) == g.routes.end()) {
                continue;
            }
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
    struct Split {
        std::string source;
        int profile;
    };
    const std::vector<Split> splits{
        {"sound-ends-first.mp4", kMp4Video},
        {"sound-ends-first.mkv", kMp4Video},
        {"sound-ends-first.mp4", kMkvVideo},
    };
    const TestSupport::TempDir sources;
    const std::string made = sources.file("made.mp4");
    ASSERT_TRUE(LengthFixtures::ffmpeg(
        "-f lavfi -i \"nullsrc=s=160x120:r=25:d=10," + CountedPictures::counterFilter(0) +
        "\" -f lavfi -i sine=frequency=440:duration=2 -c:v libx264 -preset ultrafast -g 25 "
        "-pix_fmt yuv420p -c:a aac " +
        LengthFixtures::quoted(made)));
    for (const Split& split : splits) {
        const std::string path = sources.file(split.source);
        SCOPED_TRACE(split.source + " by profile " + std::to_string(split.profile));
        ASSERT_TRUE(TestSupport::readFile(path) != "" ||
                    LengthFixtures::ffmpeg("-i " + LengthFixtures::quoted(made) + " -c copy " +
                                           LengthFixtures::quoted(path)));
        TestSupport::TempDir dir;
        const Route route{"split by size", split.profile, {"--split-size", "40000"}};
        const std::vector<BenchCommand::Outcome> outcomes = convert(route, {path}, dir);
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_EQ(outcomes[0].state, "finished") << outcomes[0].reason;
        // The parts in their order.
        const std::string out = dir.path() + "/out" + std::to_string(split.profile);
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
