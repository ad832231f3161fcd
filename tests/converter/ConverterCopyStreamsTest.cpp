// Copies of media files by the installed copy profiles, as the program hands
// a media-file task over (a remux task naming the task's movie, its chosen
// sound, its picture stream and its greyed subtitle box): every picture and
// sound stream goes out, the chosen sound first, and where the profile
// writes subtitles every subtitle stream too, whatever the box names; each
// track keeps its own language and content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVBased.h"
#include "ConverterKit.h"
#include "EngineHandles.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestSupport.h"
#include "avbase_url.h"
#include "sysutils_language.h"

using namespace ConverterKit;

namespace {

constexpr int kCopySameFormat = 10001702;
constexpr int kMkvLosslessCopy = 10001703;
constexpr int kMp4LosslessCopy = 10001704;
constexpr int kMovLosslessCopy = 10001705;

// A sound track of a test source: its language tag and its tone.
struct Sound {
    std::string language;
    int tone;
};

// The sines of the sources play at 1/8 of full scale.
constexpr double kPresent = 0.3 * 0.125;

// A 3 s Matroska source at path: 160x120 H.264, the sound tracks (AAC,
// mono) and a text subtitle in each of the subtitle languages.
bool makeSource(const std::string& path, const std::vector<Sound>& sounds,
                const std::vector<std::string>& subtitles, const TestSupport::TempDir& dir) {
    std::string inputs = "-f lavfi -i testsrc2=s=160x120:r=25:d=3 ";
    std::string maps = "-map 0:v ";
    std::string tags;
    int input = 1;
    for (std::size_t i = 0; i < sounds.size(); ++i, ++input) {
        inputs += "-f lavfi -i sine=frequency=" + std::to_string(sounds[i].tone) +
                  ":sample_rate=48000:duration=3 ";
        maps += "-map " + std::to_string(input) + ":a ";
        tags += "-metadata:s:a:" + std::to_string(i) + " language=" + sounds[i].language + " ";
    }
    for (std::size_t i = 0; i < subtitles.size(); ++i, ++input) {
        const std::string srt =
            dir.write("sub" + std::to_string(i) + ".srt",
                      "1\n00:00:00,500 --> 00:00:02,500\nLine " + subtitles[i] + "\n");
        inputs += "-i \"" + srt + "\" ";
        maps += "-map " + std::to_string(input) + ":s ";
        tags += "-metadata:s:s:" + std::to_string(i) + " language=" + subtitles[i] + " ";
    }
    return MediaProbe::ffmpeg(inputs + maps + tags +
                              "-c:v libx264 -preset ultrafast -g 25 -c:a aac -ac 1 -c:s srt \"" +
                              path + "\"");
}

// The task's end after a remux task of the locator with the installed
// profile, as the conversion window adds one.
TaskEnd copy(int profileId, const std::string& locator, const std::string& output) {
    ProfilePtr profile = installedProfile(profileId);
    ConverterPtr converter = makeConverter();
    if (!profile || !converter) {
        return {};
    }
    const int id = converter->AddTask(locator.c_str(), output.c_str(), profile.get(), 0, nullptr);
    if (id < 0 || !runToEnd(*converter)) {
        return {};
    }
    return taskEnd(converter->GetTaskInfo(id));
}

// The languages of the output's streams of a kind, in order, each as its
// ISO 639-2 terminology code (QuickTime spells some by the bibliographic
// one: "ger" for "deu").
std::vector<std::string> languages(const MediaProbe::FileFacts& facts, const std::string& type) {
    std::vector<std::string> tags;
    for (const MediaProbe::StreamFacts& s : facts.streams) {
        if (s.type == type) {
            const std::string code = TarvoBased::language_code3(s.language);
            tags.push_back(code.empty() ? s.language : code);
        }
    }
    return tags;
}

}  // namespace

TEST(ConverterCopyStreams, EveryStreamTheProfileCarriesWithItsOwnLanguage) {
    TestSupport::TempDir dir;
    const std::vector<Sound> two = {{"eng", 440}, {"fra", 1000}};
    const std::vector<Sound> eight = {{"eng", 300},  {"fra", 500},  {"deu", 700},  {"spa", 900},
                                      {"ita", 1100}, {"jpn", 1300}, {"rus", 1500}, {"por", 1700}};
    const std::vector<std::string> subtitles = {"eng", "deu"};
    const std::vector<std::string> none;
    const std::string twoSounds = dir.file("two sounds.mkv");
    const std::string eightSounds = dir.file("eight sounds.mkv");
    ASSERT_TRUE(makeSource(twoSounds, two, subtitles, dir));
    ASSERT_TRUE(makeSource(eightSounds, eight, none, dir));
    struct Case {
        const char* name;
        int profile;
        std::string source;
        const std::vector<Sound>* sounds;
        int chosen;  // the task's sound
        const char* output;
        const std::vector<std::string>* subtitles;
    };
    const Case cases[] = {
        {"MKV Lossless Copy, French sound chosen", kMkvLosslessCopy, twoSounds, &two, 1,
         "mkv copy.mkv", &subtitles},
        {"Copy Streams (Same Format)", kCopySameFormat, twoSounds, &two, 0, "same format.mkv",
         &none},
        {"MP4 Lossless Copy of eight sound tracks", kMp4LosslessCopy, eightSounds, &eight, 0,
         "eight.mp4", &none},
        {"MOV Lossless Copy of eight sound tracks, the third chosen", kMovLosslessCopy, eightSounds,
         &eight, 2, "eight.mov", &none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string locator = fileTaskLocator(c.source, c.chosen);
        ASSERT_FALSE(locator.empty()) << GetTarvoException()->GetMessage();
        const std::string output = dir.file(c.output);
        const TaskEnd end = copy(c.profile, locator, output);
        ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
        // The chosen sound leads, the others follow in the source's order.
        std::vector<Sound> sounds = {(*c.sounds)[c.chosen]};
        for (std::size_t i = 0; i < c.sounds->size(); ++i) {
            if (static_cast<int>(i) != c.chosen) {
                sounds.push_back((*c.sounds)[i]);
            }
        }
        std::vector<std::string> expected;
        for (const Sound& s : sounds) {
            expected.push_back(s.language);
        }
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_EQ(facts.first("video")->codec, "h264");
        EXPECT_EQ(languages(facts, "video").size(), 1u);
        EXPECT_EQ(languages(facts, "audio"), expected);
        EXPECT_EQ(languages(facts, "subtitle"), *c.subtitles);
        // Each track is the source's track of its language.
        for (std::size_t k = 0; k < sounds.size(); ++k) {
            EXPECT_GT(
                MediaSamples::toneLevel(output, static_cast<int>(k), -1, sounds[k].tone, 0.5, 2.5),
                kPresent)
                << "track " << k << " (" << sounds[k].language << ")";
        }
    }
}

// MKV Lossless Copy carries every subtitle stream of a media file whatever
// its subtitle box names: a subtitle the box shows leads, the others follow
// in the source's order; the sound and picture streams are all there too.
TEST(ConverterCopyStreams, MkvLosslessCopyCarriesEverySubtitleWhateverTheBoxNames) {
    TestSupport::TempDir dir;
    const std::string source = dir.file("subtitled.mkv");
    ASSERT_TRUE(makeSource(source, {{"eng", 440}, {"fra", 1000}}, {"eng", "deu", "spa"}, dir));
    const struct {
        const char* name;
        int subtitle;
        std::vector<std::string> subtitles;
    } cases[] = {
        {"box greyed", kSubtitleBoxNone, {"eng", "deu", "spa"}},
        {"no box", kNoSubtitleBox, {"eng", "deu", "spa"}},
        {"the third shown", 2, {"spa", "eng", "deu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string locator = fileTaskLocator(source, 0, c.subtitle);
        ASSERT_FALSE(locator.empty()) << GetTarvoException()->GetMessage();
        const std::string output = dir.file(std::string(c.name) + ".mkv");
        const TaskEnd end = copy(kMkvLosslessCopy, locator, output);
        ASSERT_EQ(end.state, AVBased::CONVERT_TASK_FINISHED) << end.reason;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        EXPECT_EQ(languages(facts, "video").size(), 1u) << locator;
        EXPECT_EQ(languages(facts, "audio"), (std::vector<std::string>{"eng", "fra"})) << locator;
        EXPECT_EQ(languages(facts, "subtitle"), c.subtitles) << locator;
    }
}

// A copy that carries every sound track into a container that cannot hold
// one of them fails, naming that track, and writes nothing: it is never
// reported finished without it.
TEST(ConverterCopyStreams, ATrackTheContainerCannotHoldFailsTheCopy) {
    TestSupport::TempDir dir;
    const std::string source = dir.file("pcm second.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -f lavfi -i sine=frequency=440:duration=2 "
        "-f lavfi -i sine=frequency=1000:duration=2 -map 0:v -map 1:a -map 2:a -c:v libx264 "
        "-preset ultrafast -c:a:0 aac -c:a:1 pcm_s16le \"" +
        source + "\""));
    const std::string locator = fileTaskLocator(source, 0);
    ASSERT_FALSE(locator.empty()) << GetTarvoException()->GetMessage();
    const std::string output = dir.file("copy.mp4");
    const TaskEnd end = copy(kMp4LosslessCopy, locator, output);
    EXPECT_EQ(end.state, AVBased::CONVERT_TASK_ERROR);
    EXPECT_EQ(end.failure, AVBased::CONVERT_FAILURE_BAD_JOB) << end.reason;
    EXPECT_NE(end.reason.find("pcm_s16le"), std::string::npos) << end.reason;
    EXPECT_EQ(MediaProbe::listFolder(dir.path()), std::vector<std::string>{"pcm second.mkv"});
}
