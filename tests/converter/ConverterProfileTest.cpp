// Tasks converted by installed profiles through the converter's interface:
// the output follows the profile (codecs, size, frame rate, stream kind,
// fit), a remux copies a time range, a size limit splits the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <ostream>

#include "AVBased/avbase_types.h"

#include "ConverterKit.h"
#include "MediaProbe.h"
#include "MediaSamples.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

constexpr int kMp4H264 = 10001001;
constexpr int kCopySameFormat = 10001702;
constexpr int kMultiTrackMkv = 10001901;
constexpr int kM4aAudio = 10001102;
constexpr int kAc3Audio = 10001106;

// Runs one task to its end; the record's final state.
int convertOne(AVBased::IProfile& profile, const std::string& source, const std::string& output,
               int startMs = -1, int lengthMs = -1) {
    ConverterPtr converter = makeConverter();
    const int id = converter->AddTask(source.c_str(), output.c_str(), &profile, 0, nullptr);
    if (id < 0) {
        return -1;
    }
    if (startMs >= 0) {
        converter->SetTaskTimeRange(id, startMs, lengthMs);
    }
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    if (!info || !runToEnd(*converter)) {
        return -1;
    }
    return info->state;
}

struct ProfileCase {
    const char* name;
    int width, height;  // set on the profile when not 0
    double fps;         // set when not 0
    int streamKind;     // set when >= 0
    bool fit;
    const char* expectVideo;  // "" for none
    const char* expectAudio;
    int expectWidth, expectHeight;
    const char* expectRate;
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class ConverterProfile : public ::testing::TestWithParam<ProfileCase> {};

}  // namespace

TEST(ConverterProfileBasics, InstalledMp4ProfileGivesH264AacOfTheSourceShape) {
    ASSERT_FALSE(TestClips::clip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile) << "profile folder: " << binFolder();
    TestSupport::TempDir out;
    const std::string output = out.file("movie.mp4");
    ConverterPtr converter = makeConverter();
    const int id =
        converter->AddTask(TestClips::clip().c_str(), output.c_str(), profile.get(), 0, nullptr);
    ASSERT_GE(id, 0);
    AVBased::ConvertTaskInfo* info = converter->GetTaskInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_WAITING);
    EXPECT_TRUE(converter->HasPendingTasks());
    ASSERT_TRUE(runToEnd(*converter));
    EXPECT_EQ(info->state.load(), AVBased::CONVERT_TASK_FINISHED);
    EXPECT_EQ(info->progress.load(), 100.0);
    EXPECT_NEAR(info->duration.load(), 3.0, 0.1);
    EXPECT_EQ(info->bytesWritten.load(), MediaProbe::fileSize(output));
    EXPECT_TRUE(converter->CanStart());

    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    ASSERT_TRUE(facts.readable);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_EQ(facts.first("video")->codec, "h264");
    EXPECT_EQ(facts.first("video")->width, 320);
    EXPECT_EQ(facts.first("video")->height, 240);
    EXPECT_EQ(facts.first("video")->frameRate, "25/1");
    EXPECT_EQ(facts.first("video")->frames, 75);
    EXPECT_EQ(facts.first("audio")->codec, "aac");
    EXPECT_EQ(facts.first("audio")->sampleRate, 44100);  // the profile's
    EXPECT_EQ(facts.first("audio")->channels, 2);
    EXPECT_EQ(MediaProbe::listFolder(out.path()), std::vector<std::string>{"movie.mp4"});
    // Readable as any file the user makes, not private like a temporary one.
    const mode_t mask = umask(022);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_P(ConverterProfile, OutputFollowsTheProfile) {
    const ProfileCase& c = GetParam();
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    if (c.width) {
        profile->GetVideo()->SetWidth(c.width);
        profile->GetVideo()->SetHeight(c.height);
    }
    if (c.fps) {
        profile->GetVideo()->SetFrameRate(c.fps);
    }
    if (c.streamKind >= 0) {
        profile->GetFormat()->SetStreamKind(c.streamKind);
    }
    if (c.fit) {
        profile->CreateOptions(2);
        profile->GetOptions()->SetInt(AVBased::PROFILE_OPTION_KEEP_ASPECT, 1);
    }
    TestSupport::TempDir out;
    const std::string output = out.file("out.mp4");
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output), AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    EXPECT_NEAR(facts.duration, 8.0, 0.15);
    const MediaProbe::StreamFacts* video = facts.first("video");
    const MediaProbe::StreamFacts* audio = facts.first("audio");
    if (*c.expectVideo) {
        ASSERT_TRUE(video);
        EXPECT_EQ(video->codec, c.expectVideo);
        EXPECT_EQ(video->width, c.expectWidth);
        EXPECT_EQ(video->height, c.expectHeight);
        EXPECT_EQ(video->frameRate, c.expectRate);
    } else {
        EXPECT_FALSE(video);
    }
    if (*c.expectAudio) {
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->codec, c.expectAudio);
    } else {
        EXPECT_FALSE(audio);
    }
    if (c.fit) {
        // A 16:9 picture fitted into 4:3 keeps its shape: black above and below.
        const MediaSamples::Picture p = MediaSamples::pictureAt(output, 1.0);
        ASSERT_FALSE(p.empty());
        const MediaSamples::Rgb top = p.mean(0, 0, p.width, 20);
        EXPECT_LT(top.r + top.g + top.b, 30);
        const MediaSamples::Rgb middle = p.mean(0, p.height / 2 - 10, p.width, 20);
        EXPECT_GT(middle.r + middle.g + middle.b, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterProfile,
    ::testing::Values(
        ProfileCase{"SizeAndRate", 320, 180, 15, -1, false, "h264", "aac", 320, 180, "15/1"},
        ProfileCase{"NtscRate", 0, 0, 29.97, -1, false, "h264", "aac", 640, 360, "30000/1001"},
        ProfileCase{"StretchTo4By3", 320, 240, 0, -1, false, "h264", "aac", 320, 240, "25/1"},
        ProfileCase{"FitTo4By3", 320, 240, 0, -1, true, "h264", "aac", 320, 240, "25/1"},
        ProfileCase{"AudioOnly", 0, 0, 0, AVBased::PROFILE_STREAMS_AUDIO_ONLY, false, "", "aac", 0,
                    0, ""},
        ProfileCase{"VideoOnly", 0, 0, 0, AVBased::PROFILE_STREAMS_VIDEO_ONLY, false, "h264", "",
                    640, 360, "25/1"}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

TEST(ConverterProfileBasics, StretchFillsTheFrameWithSquarePixels) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    profile->GetVideo()->SetWidth(320);
    profile->GetVideo()->SetHeight(240);
    TestSupport::TempDir out;
    const std::string output = out.file("stretched.mp4");
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output), AVBased::CONVERT_TASK_FINISHED);
    const MediaSamples::Picture p = MediaSamples::pictureAt(output, 1.0);
    ASSERT_FALSE(p.empty());
    const MediaSamples::Rgb top = p.mean(0, 0, p.width, 20);
    EXPECT_GT(top.r + top.g + top.b, 60);  // no bars: the picture reaches the edge
    EXPECT_TRUE(MediaProbe::run("ffprobe -v error -show_streams '" + output +
                                "' | grep -q '^sample_aspect_ratio=1:1'"));
}

TEST(ConverterProfileBasics, QualityCodesOrderTheOutputSize) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    std::vector<long> sizes;
    for (int code : {1, 2, 3}) {
        ProfilePtr profile = installedProfile(kMp4H264);
        ASSERT_TRUE(profile);
        profile->GetVideo()->SetBitrate(code);
        profile->GetFormat()->SetStreamKind(AVBased::PROFILE_STREAMS_VIDEO_ONLY);
        const std::string output = out.file("q" + std::to_string(code) + ".mp4");
        ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output),
                  AVBased::CONVERT_TASK_FINISHED);
        sizes.push_back(MediaProbe::fileSize(output));
    }
    // High quality spends the most bytes, low quality the fewest.
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
}

TEST(ConverterProfileBasics, BitRateInKilobitsIsKept) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    profile->GetVideo()->SetBitrate(300);
    profile->GetFormat()->SetStreamKind(AVBased::PROFILE_STREAMS_VIDEO_ONLY);
    TestSupport::TempDir out;
    const std::string output = out.file("300k.mp4");
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output), AVBased::CONVERT_TASK_FINISHED);
    const double kbps = MediaProbe::fileSize(output) * 8.0 / 8.0 / 1000.0;
    EXPECT_GT(kbps, 150);
    EXPECT_LT(kbps, 450);
}

TEST(ConverterRemux, CopiesTheTimeRangeOfTheSource) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kCopySameFormat);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("range.mp4");
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output, 2000, 3000),
              AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output, true);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->width, 640);  // copied, not re-encoded
    EXPECT_EQ(facts.first("video")->frames, 75);
    // The copied packets are the source's own: the picture at 0.5 s of the
    // output is the source's at 2.5 s.
    const MediaSamples::Picture a = MediaSamples::pictureAt(output, 0.5);
    const MediaSamples::Picture b = MediaSamples::pictureAt(TestClips::longClip(), 2.5);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rgb, b.rgb);
}

TEST(ConverterRemux, RangeToTheEndWithMinusOne) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kCopySameFormat);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("tail.mp4");
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), output, 5000, -1),
              AVBased::CONVERT_TASK_FINISHED);
    EXPECT_NEAR(MediaProbe::probe(output).duration, 3.0, 0.1);
}

// Raw elementary streams carry no duration: an AC-3 output, a copy of a raw
// AAC file and a raw AAC source converted are measured by their data and
// finish.
TEST(ConverterRawStreams, Ac3OutputsAndRawAacSourcesFinish) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    const std::string raw = out.file("source.aac");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + TestClips::clip() + " -vn -c:a copy " + raw));
    struct Case {
        int profile;
        std::string source, output, codec;
    };
    for (const Case& c : {Case{kAc3Audio, TestClips::clip(), "sound.ac3", "ac3"},
                          Case{kCopySameFormat, raw, "copy.aac", "aac"},
                          Case{kM4aAudio, raw, "sound.m4a", "aac"}}) {
        ProfilePtr profile = installedProfile(c.profile);
        ASSERT_TRUE(profile) << c.profile;
        const std::string output = out.file(c.output);
        ASSERT_EQ(convertOne(*profile, c.source, output), AVBased::CONVERT_TASK_FINISHED)
            << c.output;
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_EQ(facts.streams.size(), 1u) << c.output;
        EXPECT_EQ(facts.streams[0].codec, c.codec) << c.output;
        EXPECT_NEAR(facts.duration, 3.0, 0.1) << c.output;
    }
}

TEST(ConverterSplit, SizeLimitGivesPartsEachUnderIt) {
    ASSERT_FALSE(TestClips::longClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    profile->GetVideo()->SetBitrate(800);
    profile->CreateOptions(2);
    const int64_t limit = 300 * 1024;
    profile->GetOptions()->SetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE, double(limit));
    TestSupport::TempDir out;
    ASSERT_EQ(convertOne(*profile, TestClips::longClip(), out.file("split.mp4")),
              AVBased::CONVERT_TASK_FINISHED);
    std::vector<std::string> names = MediaProbe::listFolder(out.path());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 2u);
    double total = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], "split_Part" + std::to_string(i + 1) + ".mp4");
        EXPECT_LE(MediaProbe::fileSize(out.file(names[i])), limit) << names[i];
        total += MediaProbe::probe(out.file(names[i])).duration;
    }
    EXPECT_NEAR(total, 8.0, 0.3);
}

TEST(ConverterTracks, LocatorChoosesTheSecondSoundTrack) {
    ASSERT_FALSE(MediaSamples::twoTrackClip().empty());
    ProfilePtr profile = installedProfile(kMp4H264);
    ASSERT_TRUE(profile);
    TestSupport::TempDir out;
    const std::string output = out.file("second.mp4");
    // Matroska streams are known by their index: the second sound track is 2.
    const std::string locator = MediaSamples::twoTrackClip() + "?vstreamid=0&astreamid=2";
    profile->GetAudio()->SetChannels(0);
    ASSERT_EQ(convertOne(*profile, locator, output), AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_TRUE(facts.first("audio"));
    EXPECT_EQ(facts.first("audio")->channels, 2);  // the stereo track
}

TEST(ConverterTracks, MultiTrackProfileCopiesOneTrackAndEncodesAnother) {
    ASSERT_FALSE(MediaSamples::twoTrackClip().empty());
    ProfilePtr profile = installedProfile(kMultiTrackMkv);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(addTwoTrackStreams(*profile, 160, 120, 1, 96000));
    TestSupport::TempDir out;
    const std::string output = out.file("tracks.mkv");
    const std::string locator = MediaSamples::twoTrackClip() + "?vstreamid=0&astreamid=" +
                                std::to_string(1 | AVBased::STREAM_ID_COPY_BIT) + "&astreamid=2";
    ASSERT_EQ(convertOne(*profile, locator, output), AVBased::CONVERT_TASK_FINISHED);
    const MediaProbe::FileFacts facts = MediaProbe::probe(output);
    ASSERT_EQ(facts.streams.size(), 3u);
    EXPECT_EQ(facts.streams[0].type, "video");
    EXPECT_EQ(facts.streams[0].width, 160);
    EXPECT_EQ(facts.streams[1].codec, "aac");  // copied as it was
    EXPECT_EQ(facts.streams[1].channels, 1);
    EXPECT_EQ(facts.streams[2].codec, "mp3");
    EXPECT_EQ(facts.streams[2].sampleRate, 44100);
    EXPECT_NEAR(facts.duration, 3.0, 0.15);
}
