// Tasks that cannot end well end in state 4 with the reason in "App.log",
// leave nothing under the final name, and let the queue go on; a damaged
// but complete source converts with its damage counted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <ctime>

#include "ChildProcess.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "Utf8Cuts.h"
#include "TimelineKit.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;

struct Outcome {
    int state = -1;
    std::string log;
};

Outcome convert(AVBased::IProfile& profile, const std::string& source, const std::string& output) {
    AppLog log;
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(source.c_str(), output.c_str(), &profile, 0, nullptr);
    Outcome outcome;
    if (id >= 0 && runToEnd(*converter)) {
        outcome.state = converter->GetTaskInfo(id)->state;
    }
    outcome.log = log.text();
    return outcome;
}

// The end of a remux task of source into output with the installed profile
// profileId, added as the conversion window adds one; state -1 when there
// is no such profile or the task could not run.
TaskEnd remux(const std::string& source, int profileId, const std::string& output) {
    ProfilePtr profile = installedProfile(profileId);
    if (!profile) {
        return TaskEnd{};
    }
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(source.c_str(), output.c_str(), profile.get(), 0, nullptr);
    if (id < 0 || !runToEnd(*converter)) {
        return TaskEnd{};
    }
    return taskEnd(converter->GetTaskInfo(id));
}

}  // namespace

TEST(ConverterFailure, DamagedButCompleteSourceFinishesWithTheDamageLogged) {
    ASSERT_FALSE(TestClips::damagedClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("damaged.mp4");
    const Outcome o = convert(*profile, TestClips::damagedClip(), output);
    EXPECT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    EXPECT_NE(o.log.find("damaged packets or frames"), std::string::npos) << o.log;
    EXPECT_NEAR(MediaProbe::probe(output).duration, 3.0, 0.2);
}

TEST(ConverterFailure, SourceCutShortFailsWithTheReasonAndNoOutput) {
    for (const std::string& source : {TestClips::truncatedMp4(), TestClips::truncatedMkv()}) {
        ASSERT_FALSE(source.empty());
        ProfilePtr profile = installedProfile(kMp4H264);
        ASSERT_TRUE(profile);
        TestSupport::TempDir out;
        const Outcome o = convert(*profile, source, out.file("cut.mp4"));
        EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR) << source;
        EXPECT_NE(o.log.find("failed"), std::string::npos) << o.log;
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty()) << source;
    }
}

TEST(ConverterFailure, MissingSourceFailsThatTaskAndTheQueueGoesOn) {
    ASSERT_FALSE(TestClips::clip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    AppLog log;
    ConverterPtr converter = makeConverter();
    const std::string missing = out.file("gone.mp4");
    const int bad =
        converter->AddTask(missing.c_str(), out.file("a.mp4").c_str(), profile.get(), 0, nullptr);
    const int good = converter->AddTask(TestClips::clip().c_str(), out.file("b.mp4").c_str(),
                                        profile.get(), 0, nullptr);
    ASSERT_GE(bad, 0);  // the file may appear before the task starts
    ASSERT_TRUE(runToEnd(*converter));
    EXPECT_EQ(converter->GetTaskInfo(bad)->state.load(), AVBased::CONVERT_TASK_ERROR);
    EXPECT_EQ(converter->GetTaskInfo(good)->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_TRUE(log.contains("gone.mp4")) << log.text();
    EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{"b.mp4"});
}

TEST(ConverterFailure, CodecWithoutAnEncoderFailsClearlyNeverReplaced) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    struct Case {
        bool video;
        const char* codec;
    };
    for (const Case c : {Case{true, "wmv3"}, Case{false, "wmav3"}, Case{true, "nosuchcodec"}}) {
        ProfilePtr profile = installedProfile(kMp4H264);
        ASSERT_TRUE(profile);
        if (c.video) {
            profile->GetVideo()->SetCodec(c.codec);
        } else {
            profile->GetAudio()->SetCodec(c.codec);
        }
        const Outcome o = convert(*profile, TestClips::clip(), out.file("x.mp4"));
        EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR) << c.codec;
        EXPECT_NE(o.log.find(std::string("\"") + c.codec + "\" cannot be encoded"),
                  std::string::npos)
            << o.log;
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    }
}

// A failure reason longer than the task's record holds is cut between two
// characters, keeping all that fits: the reasons naming missing sources
// whose paths put a multibyte character right at the record's limit.
TEST(ConverterFailure, LongReasonsAreCutBetweenCharacters) {
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::size_t limit = AVBased::CONVERT_FAILURE_REASON_SIZE - 1;
    // Folders that do not exist, each name shorter than the system's limit,
    // running well past the record's limit.
    const auto missingPath = [&](std::string letters) {
        for (std::size_t i = 100; i < letters.size(); i += 100) {
            letters[i] = letters[i] == 'r' ? '/' : letters[i];
        }
        return out.path() + "/" + letters;
    };
    const std::size_t length = limit + 100;
    const auto reasonsOf = [&](const std::vector<std::string>& sources) {
        ConverterPtr converter = makeConverter();
        std::vector<int> ids;
        for (const std::string& source : sources) {
            ids.push_back(converter->AddTask(source.c_str(), out.file("x.mp4").c_str(),
                                             profile.get(), 0, nullptr));
        }
        std::vector<std::string> reasons;
        if (!runToEnd(*converter)) {
            ADD_FAILURE() << "the tasks did not end";
            return reasons;
        }
        for (const int id : ids) {
            const TaskEnd end = taskEnd(id >= 0 ? converter->GetTaskInfo(id) : nullptr);
            EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR) << end.reason;
            reasons.push_back(end.reason);
        }
        return reasons;
    };
    // Where the path begins in the reason.
    const std::string plain = missingPath(std::string(length, 'r'));
    const std::vector<std::string> plainReason = reasonsOf({plain});
    ASSERT_EQ(plainReason.size(), 1u);
    const std::size_t at = plainReason[0].find(plain.substr(0, plain.find('/', out.path().size() + 1)));
    ASSERT_NE(at, std::string::npos) << plainReason[0];
    const std::size_t lettersAt = at + out.path().size() + 1;
    ASSERT_LT(lettersAt + 4, limit) << plainReason[0];

    const std::vector<Utf8Cuts::Placement> placements = Utf8Cuts::placementsAround(limit);
    std::vector<std::string> sources;
    for (Utf8Cuts::Placement p : placements) {
        p.start -= lettersAt;
        sources.push_back(missingPath(Utf8Cuts::textWith(p, length, 'r')));
    }
    const std::vector<std::string> reasons = reasonsOf(sources);
    ASSERT_EQ(reasons.size(), sources.size());
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        SCOPED_TRACE(placements[i].label);
        EXPECT_EQ(Utf8Cuts::cutProblem(plainReason[0].substr(0, at) + sources[i], reasons[i],
                                       limit),
                  "");
    }
}

// Sources damaged in the middle, added as the program and convert_bench add
// them (a timeline task, the installed MP4 profile): sound the damage left
// in a format the output cannot be made from converts whole, past the
// damage; damage to the end, and damage that leaves a stretch of pictures
// the output would show frozen, fail with the source named damaged and
// when.
TEST(ConverterFailure, DamagedSourceGoesOnPastTheDamageOrSaysWhereItIsDamaged) {
    ASSERT_FALSE(TestClips::soundFormatDamagedMp4().empty());
    ASSERT_FALSE(TestClips::damagedToTheEndMp4().empty());
    ASSERT_FALSE(TestClips::damagedMiddleMp4().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    struct Case {
        const std::string& source;
        bool finishes;
    };
    for (const Case& c : {Case{TestClips::soundFormatDamagedMp4(), true},
                          Case{TestClips::damagedToTheEndMp4(), false},
                          Case{TestClips::damagedMiddleMp4(), false}}) {
        SCOPED_TRACE(c.source);
        TestSupport::TempDir out;
        enginetimeline::Timeline timeline;
        timeline.items.push_back(TimelineKit::item(c.source));
        const std::string task = TimelineKit::save(timeline, out.path());
        const std::string output = out.file("out.mp4");
        AppLog log;
        ConverterPtr converter = makeConverter();
        const int id = converter->AddTask(task.c_str(), output.c_str(), profile.get(), 0,
                                          AVBased::IMPORTER_SIMPLE_EDIT);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(runToEnd(*converter));
        const TaskEnd end = taskEnd(converter->GetTaskInfo(id));
        if (c.finishes) {
            EXPECT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
            const MediaProbe::FileFacts facts = MediaProbe::probe(output);
            EXPECT_NE(facts.first("video"), nullptr);
            ASSERT_NE(facts.first("audio"), nullptr);
            EXPECT_NEAR(facts.first("audio")->duration, 4.0, 0.2);
            EXPECT_TRUE(log.contains("Damaged source")) << log.text();
        } else {
            EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
            EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_SOURCE_DAMAGED);
            EXPECT_NE(end.reason.find("\"" + c.source + "\" is damaged at 00:00:0"),
                      std::string::npos)
                << end.reason;
            EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{"task.seix"});
        }
    }
}

// A stream copy of AAC sound whose format changes mid-stream (a transport
// stream switching from stereo to 5.1, or from 44.1 to 48 kHz) into a
// container that keeps one sound format for a track would not play past the
// change: it is refused, saying where the sound changes and what to choose
// instead, and nothing is left. A copy into a transport stream keeps each
// packet's own format and plays whole.
TEST(ConverterFailure, CopyOfSoundThatChangesItsFormatIsRefusedWhereTheContainerKeepsOne) {
    const std::string& channels = TestClips::soundFormatChangeTs();
    const std::string& rate = TestClips::sampleRateChangeTs();
    ASSERT_FALSE(channels.empty() || rate.empty());
    constexpr int kSameFormatCopy = 10001702;
    constexpr int kMkvCopy = 10001703;
    constexpr int kMp4Copy = 10001704;
    const std::string toSurround = "from 2 channels at 48000 Hz to 6 channels at 48000 Hz";
    const std::string toRate = "from 2 channels at 44100 Hz to 2 channels at 48000 Hz";
    struct Case {
        const std::string& source;
        int profile;
        const char* output;
        std::string change;  // "": the copy is made
    };
    const Case cases[] = {
        {channels, kMp4Copy, "channels.mp4", toSurround},
        {channels, kMkvCopy, "channels.mkv", toSurround},
        {rate, kMp4Copy, "rate.mp4", toRate},
        {rate, kMkvCopy, "rate.mkv", toRate},
        {channels, kSameFormatCopy, "channels.ts", ""},
        {rate, kSameFormatCopy, "rate.ts", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        TestSupport::TempDir out;
        const std::string output = out.file(c.output);
        const TaskEnd end = remux(c.source, c.profile, output);
        ASSERT_NE(end.state, -1);
        if (c.change.empty()) {
            ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
            // Both tones, the second one's 5.1 mixed down as a player does.
            EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 440, 0.3, 1.8), 0.02);
            EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 880, 2.2, 3.8), 0.02);
            continue;
        }
        EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
        EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_BAD_JOB);
        const std::string told =
            "The sound of \"" + c.source + "\" (stream #1, aac) changes at 00:00:0";
        EXPECT_EQ(end.reason.rfind(told, 0), 0u) << end.reason;
        EXPECT_NE(end.reason.find(c.change), std::string::npos) << end.reason;
        EXPECT_NE(end.reason.find("Choose a profile that converts the sound"), std::string::npos)
            << end.reason;
        EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
    }
}

// Single packets scattered over a copied AAC sound whose headers declare
// another format (damaged headers: 6 channels, or 44.1 kHz, among stereo
// packets at 48 kHz) are no change of the sound's format, however many of
// them the sound holds: the copy into a container that keeps one format is
// made, and the tone plays from its start to its end.
TEST(ConverterFailure, ScatteredOddSoundHeadersDoNotRefuseACopy) {
    constexpr int kMkvCopy = 10001703;
    constexpr int kMp4Copy = 10001704;
    struct Case {
        int channels;
        int rate;
        int profile;
        const char* output;
    };
    const Case cases[] = {
        {6, 48000, kMp4Copy, "channels.mp4"},
        {6, 48000, kMkvCopy, "channels.mkv"},
        {2, 44100, kMp4Copy, "rate.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string& source = TestClips::scatteredSoundHeadersTs(c.channels, c.rate);
        ASSERT_FALSE(source.empty());
        TestSupport::TempDir out;
        const std::string output = out.file(c.output);
        const TaskEnd end = remux(source, c.profile, output);
        ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 440, 0.3, 1.8), 0.02);
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, 440, 2.2, 3.7), 0.02);
    }
}

// A stream copy never decodes what it copies: damaged data of the source
// reaches the container, which may refuse it (an MP4's damaged H.264
// samples copied into a transport stream, whose bit stream filter reads
// NAL unit sizes past their packet's end). The task fails naming the damaged source and
// where the damage is, not as an output that cannot be written.
TEST(ConverterFailure, ACopyOfDamagedDataTheContainerRefusesNamesTheDamagedSource) {
    const std::string& source = TestClips::damagedMiddleMp4();
    ASSERT_FALSE(source.empty());
    ProfilePtr profile = installedProfile(10001702);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("copy.ts");
    ConverterPtr converter = makeConverter();
    // As the conversion window adds a remux task.
    const int id = converter->AddTask(source.c_str(), output.c_str(), profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(runToEnd(*converter));
    const TaskEnd end = taskEnd(converter->GetTaskInfo(id));
    EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_SOURCE_DAMAGED);
    const std::string told = "The source \"" + source +
                             "\" is damaged at 00:00:01: cannot write the source's h264 video "
                             "packet there into \"" +
                             output + "\": the container refuses its data";
    EXPECT_EQ(end.reason.rfind(told, 0), 0u) << end.reason;
    EXPECT_TRUE(MediaProbe::listFolder(out.path()).empty());
}

// The program's call for its output folder at start-up: the unfinished
// output of a conversion killed mid-way (SIGKILL) goes; files and folders of
// the user's that only look like one (the very form of the names, changed
// long ago) stay.
TEST(ConverterFailure, WhatAKilledConversionLeftGoesOnRequestAndNothingElse) {
    ASSERT_FALSE(MediaSamples::slowClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("movie.mp4");
    {
        TestSupport::ChildProcess killed([&] {
            ConverterPtr converter = makeConverter();
            const int id = converter->AddTask(MediaSamples::slowClip().c_str(), output.c_str(),
                                              profile.get(), 0, nullptr);
            if (id < 0 || !converter->Start() || !waitForOutput(*converter->GetTaskInfo(id))) {
                return 1;
            }
            ::raise(SIGKILL);
            return 2;
        });
        ASSERT_TRUE(killed.wait(180000)) << killed.describe();
        ASSERT_TRUE(killed.killedBy(SIGKILL)) << killed.describe();
    }
    ASSERT_EQ(MediaProbe::listFolder(out.path()).size(), 1u)
        << "the killed conversion's unfinished output";
    const std::vector<std::string> users = {
        out.write(".notes.abc123.part", "notes"), out.write(".report.pdf.XyZ123.part", "report"),
        out.write("movie.mp4.Qx7Lm2.part", "someone else's"), out.mkdir(".photos.partial-2023"),
        out.write(".photos.partial-2023/pic.jpg", "picture")};
    for (const std::string& path : users) {
        ASSERT_TRUE(TestSupport::makeOld(path)) << path;
    }
    EXPECT_EQ(RemoveStaleConversionOutputs(out.path().c_str()), 1);
    std::vector<std::string> left = MediaProbe::listFolder(out.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".notes.abc123.part", ".photos.partial-2023",
                                              ".report.pdf.XyZ123.part", "movie.mp4.Qx7Lm2.part"}));
    EXPECT_EQ(TestSupport::readFile(out.file(".photos.partial-2023/pic.jpg")), "picture");
    EXPECT_EQ(RemoveStaleConversionOutputs(out.path().c_str()), 0);
    EXPECT_EQ(RemoveStaleConversionOutputs(nullptr), 0);
}
