// Blu-ray titles through the converter as the program hands them over: a
// title or chapter is a ".seix" timeline of its clips (one item per clip,
// its locator naming the clip's chosen streams, its in and out), itself an
// item of the task's timeline; a stream copy takes the title's timeline as
// its source; a full-disc copy is a "BD" task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "BlurayFixtures.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"
#include "TimelineKit.h"
#include "avbase_joblocator.h"

namespace {

using namespace ConverterKit;
using namespace TimelineKit;
namespace fx = BlurayFixtures;
namespace fs = std::filesystem;

constexpr int kMp4H264 = 10001001;
constexpr int kCopySameFormat = 10001702;
constexpr int kMkvLosslessCopy = 10001703;
constexpr int kMp4LosslessCopy = 10001704;
constexpr int kFullDiscCopy = 10001701;
constexpr double kFrame = 0.04;

struct Clip {
    const char* id;
    int inMs, outMs;
};

// A clip's locator as the Blu-ray task writes it (no subtitle: -2).
std::string locator(const std::string& disc, const char* id, int audioId, int subtitleId = -2) {
    AVBased::ChosenStreams chosen;
    chosen.movieId = 0;
    chosen.audioId = audioId;
    chosen.videoId = fx::kVideoPid;
    chosen.subtitleBox = true;
    chosen.subtitleId = subtitleId;
    return AVBased::ChosenStreamsLocator(disc + "/BDMV/STREAM/" + id + ".m2ts", chosen);
}

// The title's (or chapter's) own timeline: one item per clip.
std::string titleTimeline(const std::string& disc, const std::vector<Clip>& clips, int audioId,
                          const std::string& folder) {
    enginetimeline::Timeline title;
    for (const Clip& c : clips) {
        title.items.push_back(item(locator(disc, c.id, audioId), c.inMs, c.outMs));
    }
    return save(title, folder, "title.seix");
}

// The title's own timeline, and the task's timeline that plays it whole;
// answers the task's.
std::string titleTask(const std::string& disc, const std::vector<Clip>& clips, int audioId,
                      const std::string& folder) {
    int total = 0;
    for (const Clip& c : clips) {
        total += c.outMs - c.inMs;
    }
    const std::string seix = titleTimeline(disc, clips, audioId, folder);
    enginetimeline::Timeline task;
    task.items.push_back(item(seix, 0, total));
    return save(task, folder, "task.seix");
}

const std::vector<Clip> kTitleOne = {{"00001", 0, 4000}, {"00002", 0, 3000}};

// The sorted times of a stream's packets (ffprobe).
std::vector<double> packetTimes(const std::string& path, const char* stream) {
    const std::string line = std::string("ffprobe -v error -select_streams ") + stream +
                             " -show_entries packet=pts_time -of csv=p=0 '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
    std::vector<double> times;
    double t = 0;
    while (pipe && std::fscanf(pipe.get(), "%lf", &t) == 1) {
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    return times;
}

double largestStep(const std::vector<double>& times) {
    double largest = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        largest = std::max(largest, times[i] - times[i - 1]);
    }
    return largest;
}

class ConverterBlurayTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        disc_ = GetParam() == "image" ? fx::discImage() : fx::discFolder();
        ASSERT_FALSE(disc_.empty());
    }
    std::string disc_;
    TestSupport::TempDir dir_;
};

TEST_P(ConverterBlurayTest, ATitleOfTwoClipsBecomesOneFileWithoutAGap) {
    const std::string output = dir_.file("title.mp4");
    const Outcome o = convert(titleTask(disc_, kTitleOne, fx::kEnglishPid, dir_.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, fx::kTitle1Length, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, static_cast<long>(fx::kTitle1Length / kFrame + 0.5));
    const std::vector<double> pictures = packetTimes(output, "v:0");
    EXPECT_LE(largestStep(pictures), kFrame * 1.5) << "pictures jump where the clips meet";
    const std::vector<double> sound = packetTimes(output, "a:0");
    ASSERT_FALSE(sound.empty());
    EXPECT_LE(largestStep(sound), 0.05) << "sound stops where the clips meet";
    // The English tone (at the sine source's level, an eighth of full scale)
    // plays on across the meeting point.
    for (const auto& [from, to] : {std::make_pair(3.5, 3.95), std::make_pair(4.05, 4.5)}) {
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, fx::kToneEnglish, from, to), 0.05)
            << from << " s to " << to << " s";
    }
}

TEST_P(ConverterBlurayTest, TheChosenSoundIsTheOneInTheOutput) {
    const std::string output = dir_.file("french.mp4");
    const Outcome o = convert(titleTask(disc_, kTitleOne, fx::kFrenchPid, dir_.path()), output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    for (const auto& [from, to] : {std::make_pair(1.0, 3.0), std::make_pair(5.0, 6.5)}) {
        EXPECT_GT(MediaSamples::toneLevel(output, 0, -1, fx::kToneFrench, from, to), 0.05) << from;
        EXPECT_LT(MediaSamples::toneLevel(output, 0, -1, fx::kToneEnglish, from, to), 0.02) << from;
    }
}

// The languages the clips' information gives their streams (the clip files
// name none) reach the output, whether a title is converted or copied (every
// sound track, the chosen one first, and the chosen subtitles), and for a
// stream file converted alone.
TEST_P(ConverterBlurayTest, SoundAndSubtitlesKeepTheirLanguagesOnEveryRoute) {
    // A title's own timeline, the source of a stream copy.
    const auto titleTimeline = [&](int audioId, int subtitleId, const std::string& name) {
        enginetimeline::Timeline title;
        for (const Clip& c : kTitleOne) {
            title.items.push_back(
                item(locator(disc_, c.id, audioId, c.id == kTitleOne[0].id ? subtitleId : -2),
                     c.inMs, c.outMs));
        }
        return save(title, dir_.path(), name);
    };
    enginetimeline::Timeline streamFile;
    streamFile.items.push_back(item(locator(disc_, "00003", fx::kEnglishPid)));
    struct Case {
        const char* name;
        std::string source;
        int profile;  // 0: MP4 H.264
        const char* file;
        std::vector<std::string> sound, subtitles;
    };
    const Case cases[] = {
        {"title converted, French sound", titleTask(disc_, kTitleOne, fx::kFrenchPid, dir_.path()),
         0, "converted.mp4", {"fra"}, {}},
        {"title copied into MP4", titleTimeline(fx::kEnglishPid, -2, "copy.seix"),
         kMp4LosslessCopy, "copy.mp4", {"eng", "fra"}, {}},
        {"title copied into MKV with subtitles",
         titleTimeline(fx::kEnglishPid, fx::kSubtitlePid, "subtitles.seix"), kMkvLosslessCopy,
         "copy.mkv", {"eng", "fra"}, {"eng"}},
        {"stream file converted", save(streamFile, dir_.path(), "file.seix"), 0, "file.mp4",
         {"deu"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = dir_.file(c.file);
        ProfilePtr profile = c.profile != 0 ? installedProfile(c.profile) : nullptr;
        const Outcome o = convert(c.source, output, profile.get());
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        std::vector<std::string> sound, subtitles;
        for (const MediaProbe::StreamFacts& s : MediaProbe::probe(output).streams) {
            if (s.type == "audio") {
                sound.push_back(s.language);
            } else if (s.type == "subtitle") {
                subtitles.push_back(s.language);
            }
        }
        EXPECT_EQ(sound, c.sound);
        EXPECT_EQ(subtitles, c.subtitles);
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, ConverterBlurayTest, ::testing::Values("folder", "image"));

class ConverterBlurayFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        disc_ = fx::discFolder();
        ASSERT_FALSE(disc_.empty());
    }
    std::string disc_;
    TestSupport::TempDir dir_;
};

TEST_F(ConverterBlurayFolderTest, AChapterRangeGivesItsLength) {
    // Chapters 2 and 3 of title 1: across the meeting point of its clips.
    const std::string output = dir_.file("chapters.mp4");
    const Outcome o = convert(
        titleTask(disc_, {{"00001", 2000, 4000}, {"00002", 0, 2000}}, fx::kEnglishPid, dir_.path()),
        output);
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, 4.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, static_cast<long>(4.0 / kFrame + 0.5));
}

TEST_F(ConverterBlurayFolderTest, AStreamCopyOfATitleKeepsItsPacketsInOrder) {
    // As AddRemuxTask adds it: the title's own timeline is the source.
    const std::string seix = titleTimeline(disc_, kTitleOne, fx::kEnglishPid, dir_.path());
    ProfilePtr copy = installedProfile(kCopySameFormat);
    ASSERT_TRUE(copy);
    const std::string output = dir_.file("title.m2ts");
    const Outcome o = convert(seix, output, copy.get());
    ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, fx::kTitle1Length, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->codec, "h264");
    EXPECT_EQ(facts.first("video")->frames, static_cast<long>(fx::kTitle1Length / kFrame + 0.5));
    EXPECT_LE(largestStep(packetTimes(output, "v:0")), kFrame * 1.5);
}

// A stream copy into ".m2ts" is a disc's transport stream (192-byte packets,
// each led by its 4-byte arrival time), whose LPCM sound reads back as sound,
// although it is written under a hidden partial name first.
TEST_F(ConverterBlurayFolderTest, AStreamCopyIntoM2tsIsADiscTransportStream) {
    ProfilePtr copy = installedProfile(kCopySameFormat);
    ASSERT_TRUE(copy);
    const struct {
        const char* name;
        std::vector<Clip> clips;
        const char* sound;
    } cases[] = {
        {"title 1: H.264 and AC-3", kTitleOne, "ac3"},
        {"title 2: MPEG-2 and LPCM", {{"00003", 0, 3000}}, "pcm_bluray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir_.mkdir(std::string(c.name).substr(0, 7));
        const std::string seix = titleTimeline(disc_, c.clips, fx::kEnglishPid, folder);
        const std::string output = folder + "/title.m2ts";
        const Outcome o = convert(seix, output, copy.get());
        ASSERT_EQ(o.state, AVBased::CONVERT_TASK_FINISHED) << o.log;
        const std::string bytes = TestSupport::readFile(output);
        ASSERT_GE(bytes.size(), 192u);
        EXPECT_EQ(bytes.size() % 192, 0u);
        EXPECT_EQ(bytes[4], 0x47) << "no sync byte after the first arrival time";
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_TRUE(facts.first("audio"));
        EXPECT_EQ(facts.first("audio")->codec, c.sound);
    }
}

TEST_F(ConverterBlurayFolderTest, AFullDiscCopyReproducesEveryFile) {
    ProfilePtr profile = installedProfile(kFullDiscCopy);
    ASSERT_TRUE(profile);
    ConverterPtr converter = makeConverter();
    const std::string copy = dir_.file("disc");
    const int id = converter->AddTask(disc_.c_str(), copy.c_str(), profile.get(), 0,
                                      AVBased::CONVERT_SOURCE_BD);
    ASSERT_GE(id, 0) << GetTarvoException()->GetMessage();
    ASSERT_TRUE(runToEnd(*converter));
    ASSERT_EQ(converter->GetTaskInfo(id)->state.load(), AVBased::CONVERT_TASK_FINISHED);
    for (const auto& entry : fs::recursive_directory_iterator(disc_)) {
        const fs::path copied = fs::path(copy) / fs::relative(entry.path(), disc_);
        ASSERT_TRUE(fs::exists(copied)) << copied;
        if (entry.is_regular_file()) {
            EXPECT_EQ(TestSupport::readFile(copied.string()),
                      TestSupport::readFile(entry.path().string()))
                << copied;
        }
    }
}

// Whole-disc copies the task refuses before writing anything: a clip file
// cut to half its length (as "truncate -s 50%" cuts it), and a destination
// inside the disc's own BDMV folder; each task fails with its reason and
// leaves no destination.
TEST_F(ConverterBlurayFolderTest, AFullDiscCopyOfACutClipOrIntoTheDiscIsRefused) {
    const std::string cut = dir_.file("cut disc");
    ASSERT_TRUE(fx::copyDisc(disc_, cut));
    const std::string clip = cut + "/BDMV/STREAM/00001.m2ts";
    fs::resize_file(clip, fs::file_size(clip) / 2);
    const std::string own = dir_.file("own disc");
    ASSERT_TRUE(fx::copyDisc(disc_, own));
    struct Case {
        std::string source, destination;
        int failure;
        std::string says;
    };
    const Case cases[] = {
        {cut, dir_.file("cut copy"), AVBased::CONVERT_FAILURE_DISC_INCOMPLETE,
         "is incomplete: its clip file 00001.m2ts holds"},
        {own, own + "/BDMV/copy", AVBased::CONVERT_FAILURE_BAD_JOB,
         "lies inside the disc's folder"},
    };
    ProfilePtr profile = installedProfile(kFullDiscCopy);
    ASSERT_TRUE(profile);
    ConverterPtr converter = makeConverter();
    std::vector<int> ids;
    for (const Case& c : cases) {
        ids.push_back(converter->AddTask(c.source.c_str(), c.destination.c_str(), profile.get(), 0,
                                         AVBased::CONVERT_SOURCE_BD));
        ASSERT_GE(ids.back(), 0) << GetTarvoException()->GetMessage();
    }
    ASSERT_TRUE(runToEnd(*converter));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].destination);
        const TaskEnd end = taskEnd(converter->GetTaskInfo(ids[i]));
        EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
        EXPECT_EQ(end.failure, cases[i].failure) << end.reason;
        EXPECT_NE(end.reason.find(cases[i].says), std::string::npos) << end.reason;
        EXPECT_FALSE(fs::exists(cases[i].destination));
    }
}

TEST_F(ConverterBlurayFolderTest, ATitleWithAMissingClipFailsNamingIt) {
    const std::string broken = fx::missingClipDisc();
    ASSERT_FALSE(broken.empty());
    const std::string output = dir_.file("broken.mp4");
    const Outcome o = convert(titleTask(broken, kTitleOne, fx::kEnglishPid, dir_.path()), output);
    EXPECT_EQ(o.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_NE(o.log.find("00002.m2ts"), std::string::npos) << o.log;
    EXPECT_FALSE(fs::exists(output));
}

// A clip file cut in half ends the title's conversion as a truncated source,
// the cut clip named, whether the title is converted or copied, whether the
// clip comes first, last or alone; a chapter within what is left converts.
TEST_F(ConverterBlurayFolderTest, AClipCutShortFailsAsTruncatedWhateverTheRoute) {
    struct Case {
        const char* name;
        const char* cut;  // the clip cut in half
        std::vector<Clip> clips;
        bool copy;
        int state;
    };
    const Case cases[] = {
        {"title 1, first clip cut", "00001", kTitleOne, false, AVBased::CONVERT_TASK_ERROR},
        {"title 1, first clip cut, copied", "00001", kTitleOne, true, AVBased::CONVERT_TASK_ERROR},
        {"title 1, last clip cut", "00002", kTitleOne, false, AVBased::CONVERT_TASK_ERROR},
        {"title of one clip, cut", "00003", {{"00003", 0, 3000}}, false,
         AVBased::CONVERT_TASK_ERROR},
        {"title of one clip, cut, copied", "00001", {{"00001", 0, 4000}}, true,
         AVBased::CONVERT_TASK_ERROR},
        {"first second of a cut clip", "00001", {{"00001", 0, 1000}}, false,
         AVBased::CONVERT_TASK_FINISHED},
    };
    ProfilePtr copy = installedProfile(kCopySameFormat);
    ASSERT_TRUE(copy);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir_.file("case" + std::to_string(n++));
        const std::string disc = folder + "/disc";
        fs::create_directories(folder);
        ASSERT_TRUE(fx::copyDisc(disc_, disc));
        const std::string clip = disc + "/BDMV/STREAM/" + c.cut + ".m2ts";
        fs::resize_file(clip, fs::file_size(clip) / 2 / 192 * 192);
        // (Clip 3 carries its German sound under the same id.)
        const int audio = fx::kEnglishPid;
        const std::string output = folder + (c.copy ? "/out.m2ts" : "/out.mp4");
        const Outcome o =
            c.copy ? convert(titleTimeline(disc, c.clips, audio, folder), output, copy.get())
                   : convert(titleTask(disc, c.clips, audio, folder), output);
        ASSERT_EQ(o.state, c.state) << o.log;
        if (c.state == AVBased::CONVERT_TASK_ERROR) {
            EXPECT_NE(o.log.find(std::string(c.cut) + ".m2ts\" ends at"), std::string::npos)
                << o.log;
            EXPECT_FALSE(fs::exists(output));
        } else {
            EXPECT_NEAR(MediaProbe::probe(output).duration, 1.0, 0.1);
        }
    }
}

}  // namespace
