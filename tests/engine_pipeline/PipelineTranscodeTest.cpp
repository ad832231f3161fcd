// Conversions that succeed: transcoding with size, frame-rate and fit
// options, remuxing a time range, splitting by size.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>

#include "MediaProbe.h"
#include "MediaSamples.h"
#include "Pipeline.h"
#include "ShapeFixtures.h"
#include "TestClips.h"
#include "TestJobs.h"
#include "TestPicture.h"
#include "TestSupport.h"

using namespace kovrane;
using MediaProbe::FileFacts;

namespace {

// Nothing but the final files may be left in the destination folder.
void expectOnlyFiles(const std::string& folder, std::vector<std::string> expected) {
    std::vector<std::string> names = MediaProbe::listFolder(folder);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

struct TranscodeCase {
    const char* name;
    int width, height;
    bool fit;
    int fpsNum;
    int cropLeft, cropRight;
    int expectWidth, expectHeight;
    const char* expectRate;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const TranscodeCase& c, std::ostream* os) {
    *os << c.name;
}

class PipelineTranscode : public ::testing::TestWithParam<TranscodeCase> {};

}  // namespace

TEST_P(PipelineTranscode, GivesH264AacMp4OfTheRightShape) {
    const TranscodeCase& c = GetParam();
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob job = TestJobs::h264Aac(TestClips::clip(), out.file("out.mp4"));
    job.video.width = c.width;
    job.video.height = c.height;
    job.video.keepAspectPad = c.fit;
    job.video.frameRateNum = c.fpsNum;
    job.video.cropLeft = c.cropLeft;
    job.video.cropRight = c.cropRight;

    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_EQ(pipeline.progress().state.load(), kTaskFinished);
    EXPECT_EQ(pipeline.progress().progress.load(), 100.0);
    EXPECT_EQ(pipeline.outputFiles(), std::vector<std::string>{out.file("out.mp4")});
    EXPECT_EQ(pipeline.progress().bytesWritten.load(), MediaProbe::fileSize(out.file("out.mp4")));
    expectOnlyFiles(out.path(), {"out.mp4"});

    const FileFacts facts = MediaProbe::probe(out.file("out.mp4"), true);
    ASSERT_TRUE(facts.readable);
    ASSERT_EQ(facts.streams.size(), 2u);
    const auto* video = facts.first("video");
    const auto* audio = facts.first("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_EQ(video->width, c.expectWidth);
    EXPECT_EQ(video->height, c.expectHeight);
    EXPECT_EQ(video->frameRate, c.expectRate);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
    // Every frame survives, the last one included.
    const long fps = c.fpsNum ? c.fpsNum : 25;
    EXPECT_EQ(video->frames, 3 * fps);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PipelineTranscode,
    ::testing::Values(TranscodeCase{"SourceSize", 0, 0, false, 0, 0, 0, 320, 240, "25/1"},
                      TranscodeCase{"Scaled", 160, 120, false, 0, 0, 0, 160, 120, "25/1"},
                      TranscodeCase{"FitIntoWide", 320, 180, true, 0, 0, 0, 320, 180, "25/1"},
                      TranscodeCase{"NewFrameRate", 0, 0, false, 15, 0, 0, 320, 240, "15/1"},
                      TranscodeCase{"Cropped", 0, 0, false, 0, 40, 40, 240, 240, "25/1"}),
    [](const ::testing::TestParamInfo<TranscodeCase>& info) { return info.param.name; });

// Fitting a 4:3 picture into 16:9 pads left and right with black and keeps the
// picture itself in the middle.
TEST(PipelineTranscodePixels, FitPadsTheSidesBlack) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob job = TestJobs::h264Aac(TestClips::clip(), out.file("fit.mp4"));
    job.video.width = 320;
    job.video.height = 180;
    job.video.keepAspectPad = true;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();

    const std::string gray = out.file("frame.gray");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + out.file("fit.mp4") +
                                   " -frames:v 1 -f rawvideo -pix_fmt gray " + gray));
    const std::string pixels = TestSupport::readFile(gray);
    ASSERT_EQ(pixels.size(), 320u * 180u);
    const auto luma = [&](int x, int y) { return static_cast<unsigned char>(pixels[y * 320 + x]); };
    // The picture is 240 wide: 40 columns of padding each side.
    for (int y : {10, 90, 170}) {
        EXPECT_LE(luma(5, y), 20) << "left padding, row " << y;
        EXPECT_LE(luma(314, y), 20) << "right padding, row " << y;
    }
    int bright = 0;
    for (int x = 50; x < 270; ++x) {
        bright += luma(x, 90) > 40;
    }
    EXPECT_GT(bright, 100) << "the picture itself is not in the middle";
}

// Crop margins of a different width on every side each cut their own side.
TEST(PipelineTranscodePixels, UnevenCropMarginsEachCutTheirOwnSide) {
    ASSERT_FALSE(MediaSamples::gradientClip().empty());
    TestSupport::TempDir out;
    ConvertJob job = TestJobs::h264Aac(MediaSamples::gradientClip(), out.file("crop.mp4"));
    job.video.quality = 12;
    const int left = 40, top = 8, right = 8, bottom = 32;
    job.video.cropLeft = left;
    job.video.cropTop = top;
    job.video.cropRight = right;
    job.video.cropBottom = bottom;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const MediaSamples::Picture p = MediaSamples::pictureAt(out.file("crop.mp4"), 1.0);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(MediaSamples::gradientCutProblem(p, left, top, right, bottom), "");
}

// The job's crop margins name the sides of the picture as it is shown: the
// flip and turn its display matrix asks for come first, then the crop. What
// is left is exactly that part of the shown picture, wherever the stored
// one keeps it.
TEST(PipelineTranscodePixels, CropMarginsOfATurnedClipNameTheShownSides) {
    struct Case {
        const char* name;
        const std::string& clip;
        int left, top, right, bottom;
    };
    // Shown 180x320 (turned or mirrored and turned a quarter) or 320x180.
    const Case cases[] = {
        {"turned, the left half off", ShapeFixtures::turnedClip(90), 90, 0, 0, 0},
        {"turned, the top half off", ShapeFixtures::turnedClip(90), 0, 160, 0, 0},
        {"turned, uneven", ShapeFixtures::turnedClip(90), 30, 40, 60, 200},
        {"mirrored and turned, uneven", ShapeFixtures::mirroredClip(90), 30, 40, 60, 200},
        {"mirrored, the right half off", ShapeFixtures::mirroredClip(0), 0, 0, 160, 0},
    };
    TestSupport::TempDir out;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.clip.empty());
        const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(c.clip, 1.0);
        ASSERT_FALSE(shown.empty());
        const std::string output = out.file("crop" + std::to_string(n++) + ".mp4");
        ConvertJob job = TestJobs::h264Aac(c.clip, output);
        job.video.quality = 12;
        job.video.cropLeft = c.left;
        job.video.cropTop = c.top;
        job.video.cropRight = c.right;
        job.video.cropBottom = c.bottom;
        Pipeline pipeline(job);
        if (!pipeline.run()) {
            ADD_FAILURE() << pipeline.failureReason();
            continue;
        }
        const ShapeFixtures::Picture p = ShapeFixtures::shownPicture(output, 1.0);
        EXPECT_EQ(p.width, shown.width - c.left - c.right);
        EXPECT_EQ(p.height, shown.height - c.top - c.bottom);
        if (p.width != shown.width - c.left - c.right ||
            p.height != shown.height - c.top - c.bottom) {
            continue;
        }
        // The middle of each quarter of what is left, against the same place
        // of the shown picture.
        for (int q = 0; q < 4; ++q) {
            const int x = (q % 2) * p.width / 2 + p.width / 8;
            const int y = (q / 2) * p.height / 2 + p.height / 8;
            const int w = p.width / 4;
            const int h = p.height / 4;
            EXPECT_TRUE(ShapeFixtures::alike(p.mean(x, y, w, h),
                                             shown.mean(x + c.left, y + c.top, w, h)))
                << "quarter " << q;
        }
    }
}

struct TinyCase {
    const char* name;
    int sourceWidth, sourceHeight;
    int width, height;  // asked for; 0: the source's
    const char* pre;    // picture edits
    int expectWidth, expectHeight;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const TinyCase& c, std::ostream* os) {
    *os << c.name;
}

class PipelineTinyPictures : public ::testing::TestWithParam<TinyCase> {};

// Pictures too small for even sizes: a side of one pixel is stretched to
// two, an odd one loses its last row or column, whether a size is asked for
// (as the program's fitted profiles ask for 2x2) or the source's is kept,
// with picture edits or without. The colour stays the source's.
TEST_P(PipelineTinyPictures, BecomeEvenSizesOfAtLeastTwo) {
    const TinyCase& c = GetParam();
    TestSupport::TempDir out;
    const std::string source = out.file("tiny.mp4");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i color=c=0xC02020:size=16x16:rate=25:duration=1 "
                           "-vf scale=" +
                           std::to_string(c.sourceWidth) + ":" + std::to_string(c.sourceHeight) +
                           " -c:v libx264 -preset ultrafast -pix_fmt yuv444p " + source));
    ConvertJob job = TestJobs::h264Aac(source, out.file("even.mp4"));
    job.audioMode = StreamMode::Off;
    job.video.width = c.width;
    job.video.height = c.height;
    job.video.preFilters = c.pre;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const FileFacts facts = MediaProbe::probe(out.file("even.mp4"));
    ASSERT_NE(facts.first("video"), nullptr);
    EXPECT_EQ(facts.first("video")->width, c.expectWidth);
    EXPECT_EQ(facts.first("video")->height, c.expectHeight);
    const MediaSamples::Picture picture = MediaSamples::pictureAt(out.file("even.mp4"), 0.5);
    ASSERT_FALSE(picture.empty());
    const MediaSamples::Rgb red{0xC0, 0x20, 0x20};
    EXPECT_TRUE(TestPicture::alike(picture.at(0, 0), red));
    EXPECT_TRUE(TestPicture::alike(picture.at(picture.width - 1, picture.height - 1), red));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipelineTinyPictures,
                         ::testing::Values(TinyCase{"OnePixel", 1, 1, 0, 0, "", 2, 2},
                                           TinyCase{"OnePixelEdited", 1, 1, 0, 0, "hflip", 2, 2},
                                           TinyCase{"OnePixelFitted", 1, 1, 2, 2, "", 2, 2},
                                           TinyCase{"OneRow", 3, 1, 0, 0, "", 2, 2},
                                           TinyCase{"OneColumnEdited", 1, 5, 0, 0, "vflip", 2, 4},
                                           TinyCase{"Odd", 5, 3, 0, 0, "", 4, 2}),
                         [](const ::testing::TestParamInfo<TinyCase>& info) {
                             return info.param.name;
                         });

TEST(PipelineRemux, CopiesATimeRange) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob job;
    job.inputPath = TestClips::clip();
    job.outputPath = out.file("range.mkv");
    job.videoMode = StreamMode::Copy;
    job.audioMode = StreamMode::Copy;
    job.startTime = 1.0;  // a key frame
    job.length = 1.5;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();

    const FileFacts facts = MediaProbe::probe(out.file("range.mkv"), true);
    ASSERT_TRUE(facts.readable);
    ASSERT_EQ(facts.streams.size(), 2u);
    EXPECT_EQ(facts.streams[0].codec, "h264");
    EXPECT_EQ(facts.streams[1].codec, "aac");
    EXPECT_NEAR(facts.duration, 1.5, 0.1);
    // The frames of [1.0, 2.5) at 25 fps.
    EXPECT_EQ(facts.streams[0].frames, 38);
    expectOnlyFiles(out.path(), {"range.mkv"});
}

// A range that starts between key frames: a copy starts at the key frame
// before it, a transcode exactly at it.
TEST(PipelineRemux, RangeStartBetweenKeyFrames) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob copy;
    copy.inputPath = TestClips::clip();
    copy.outputPath = out.file("copy.mp4");
    copy.videoMode = StreamMode::Copy;
    copy.audioMode = StreamMode::Copy;
    copy.startTime = 1.4;
    copy.length = 1.0;
    Pipeline copying(copy);
    ASSERT_TRUE(copying.run()) << copying.failureReason();
    EXPECT_NEAR(MediaProbe::probe(out.file("copy.mp4")).duration, 1.4, 0.1);

    ConvertJob encode = TestJobs::h264Aac(TestClips::clip(), out.file("encode.mp4"));
    encode.startTime = 1.4;
    encode.length = 1.0;
    Pipeline encoding(encode);
    ASSERT_TRUE(encoding.run()) << encoding.failureReason();
    const FileFacts facts = MediaProbe::probe(out.file("encode.mp4"), true);
    EXPECT_NEAR(facts.duration, 1.0, 0.1);
    ASSERT_TRUE(facts.first("video"));
    EXPECT_EQ(facts.first("video")->frames, 25);
}

struct SplitCase {
    const char* name;
    StreamMode mode;
    int parts;  // the limit is about the whole output's size over this
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class PipelineSizeSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PipelineSizeSplit, PartsEachUnderTheLimit) {
    ASSERT_FALSE(TestClips::longClip().empty());
    TestSupport::TempDir out;
    const SplitCase& c = GetParam();
    // First the whole output, to pick a limit that needs about c.parts parts.
    ConvertJob whole = TestJobs::h264Aac(TestClips::longClip(), out.file("whole.mp4"));
    whole.videoMode = c.mode;
    whole.audioMode = c.mode;
    Pipeline wholeRun(whole);
    ASSERT_TRUE(wholeRun.run()) << wholeRun.failureReason();
    const long wholeSize = MediaProbe::fileSize(out.file("whole.mp4"));
    ASSERT_GT(wholeSize, 0);

    TestSupport::TempDir parts;
    ConvertJob job = whole;
    job.outputPath = parts.file("movie.mp4");
    job.maxBytesPerFile = wholeSize / c.parts + 30000;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();

    const std::vector<std::string> files = pipeline.outputFiles();
    ASSERT_GE(files.size(), static_cast<std::size_t>(c.parts));
    double total = 0;
    long frames = 0;
    std::vector<std::string> names;
    long bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "movie_Part" + std::to_string(i + 1) + ".mp4";
        EXPECT_EQ(files[i], parts.file(name));
        names.push_back(name);
        const long size = MediaProbe::fileSize(files[i]);
        EXPECT_GT(size, 0);
        EXPECT_LE(size, job.maxBytesPerFile) << name;
        bytes += size;
        const FileFacts facts = MediaProbe::probe(files[i], true);
        ASSERT_TRUE(facts.readable) << name;
        ASSERT_EQ(facts.streams.size(), 2u) << name;
        EXPECT_GT(facts.streams[0].frames, 0) << name;
        total += facts.duration;
        frames += facts.streams[0].frames;
    }
    EXPECT_NEAR(total, 8.0, 0.3);
    // No frame lost or doubled at the cuts.
    EXPECT_EQ(frames, 8 * 25);
    EXPECT_EQ(pipeline.progress().bytesWritten.load(), bytes);
    expectOnlyFiles(parts.path(), names);
}

// Small parts in a transcode need key frames more often than every two
// seconds; a remux cuts at the source's own key frames (one a second).
INSTANTIATE_TEST_SUITE_P(Modes, PipelineSizeSplit,
                         ::testing::Values(SplitCase{"Transcode", StreamMode::Encode, 3},
                                           SplitCase{"TranscodeSmallParts", StreamMode::Encode, 10},
                                           SplitCase{"Remux", StreamMode::Copy, 3}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return info.param.name;
                         });

// When everything fits in one part the file keeps the name it was asked for.
TEST(PipelineSizeSplitOnePart, KeepsThePlainName) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob job = TestJobs::h264Aac(TestClips::clip(), out.file("small.mp4"));
    job.maxBytesPerFile = 64LL * 1024 * 1024;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    EXPECT_EQ(pipeline.outputFiles(), std::vector<std::string>{out.file("small.mp4")});
    expectOnlyFiles(out.path(), {"small.mp4"});
}

// Relative names holding ":" are files, never "<protocol>:<rest>": the
// source, the output (MP4's index move reopens it by name) and its
// read-back all open.
TEST(PipelinePaths, RelativeNamesWithAColonAreFiles) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir dir;
    ASSERT_TRUE(MediaProbe::run("cp '" + TestClips::clip() + "' '" + dir.file("take:1.mp4") + "'"));
    TestSupport::WorkingFolder here(dir.path());
    for (const char* output : {"out:1.mp4", "sub:dir/out.mkv"}) {
        if (std::string(output).find('/') != std::string::npos) {
            dir.mkdir("sub:dir");
        }
        Pipeline pipeline(TestJobs::h264Aac("take:1.mp4", output));
        ASSERT_TRUE(pipeline.run()) << output << ": " << pipeline.failureReason();
        const FileFacts facts = MediaProbe::probe(dir.file(output));
        EXPECT_EQ(facts.streams.size(), 2u) << output;
        EXPECT_NEAR(facts.duration, 3.0, 0.1) << output;
    }
}

// Chosen streams: audio only, by container id, into a container named by
// format; the output holds just that.
TEST(PipelineStreamChoice, AudioOnlyByContainerId) {
    ASSERT_FALSE(TestClips::clip().empty());
    TestSupport::TempDir out;
    ConvertJob job;
    job.inputPath = TestClips::clip();
    job.outputPath = out.file("sound.data");  // no extension that names a format
    job.containerFormat = "ipod";
    job.videoMode = StreamMode::Off;
    job.audioStream = StreamChoice::containerId(2);  // MP4 track ids start at 1
    job.audio.encoder = "aac";
    job.audio.sampleRate = 44100;
    job.audio.channels = 1;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const FileFacts facts = MediaProbe::probe(out.file("sound.data"));
    EXPECT_EQ(facts.formatName, "mov,mp4,m4a,3gp,3g2,mj2");
    ASSERT_EQ(facts.streams.size(), 1u);
    EXPECT_EQ(facts.streams[0].type, "audio");
    EXPECT_EQ(facts.streams[0].sampleRate, 44100);
    EXPECT_EQ(facts.streams[0].channels, 1);
    EXPECT_NEAR(facts.duration, 3.0, 0.1);
}

struct SubtitleCase {
    const char* name;
    StreamMode mode;
    const char* encoder;
    const char* output;
    const char* expectCodec;
};

// Test names show the case name instead of the bytes of the case.
void PrintTo(const SubtitleCase& c, std::ostream* os) {
    *os << c.name;
}

// Start and end of each "HH:MM:SS,mmm --> HH:MM:SS,mmm" line, in seconds.
static std::vector<std::pair<double, double>> srtTimes(const std::string& text) {
    std::vector<std::pair<double, double>> times;
    const auto seconds = [](const std::string& t) {
        return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
               std::stoi(t.substr(6, 2)) + std::stoi(t.substr(9, 3)) / 1000.0;
    };
    for (std::size_t at = text.find(" --> "); at != std::string::npos;
         at = text.find(" --> ", at + 5)) {
        if (at >= 12 && at + 17 <= text.size()) {
            times.emplace_back(seconds(text.substr(at - 12, 12)), seconds(text.substr(at + 5, 12)));
        }
    }
    return times;
}

class PipelineSubtitles : public ::testing::TestWithParam<SubtitleCase> {};

// The chosen subtitle stream is copied, or converted to the text format the
// container takes, and keeps its timing.
TEST_P(PipelineSubtitles, TravelWithThePicture) {
    const SubtitleCase& c = GetParam();
    ASSERT_FALSE(TestClips::subtitledClip().empty());
    TestSupport::TempDir out;
    ConvertJob job = TestJobs::h264Aac(TestClips::subtitledClip(), out.file(c.output));
    job.subtitleMode = c.mode;
    job.subtitle.encoder = c.encoder;
    Pipeline pipeline(job);
    ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
    const FileFacts facts = MediaProbe::probe(out.file(c.output));
    ASSERT_EQ(facts.streams.size(), 3u);
    EXPECT_EQ(facts.streams[2].type, "subtitle");
    EXPECT_EQ(facts.streams[2].codec, c.expectCodec);

    const std::string srt = out.file("back.srt");
    ASSERT_TRUE(MediaProbe::ffmpeg("-i " + out.file(c.output) + " -map 0:s:0 " + srt));
    const std::string text = TestSupport::readFile(srt);
    EXPECT_NE(text.find("Hello"), std::string::npos) << text;
    EXPECT_NE(text.find("World"), std::string::npos) << text;
    // Timing against the picture: 0.5-1.5 s and 1.8-2.6 s into it.
    const auto lines = srtTimes(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    const double videoStart = facts.streams[0].startTime;
    EXPECT_NEAR(lines[0].first - videoStart, 0.5, 0.03) << text;
    EXPECT_NEAR(lines[0].second - videoStart, 1.5, 0.03) << text;
    EXPECT_NEAR(lines[1].first - videoStart, 1.8, 0.03) << text;
    EXPECT_NEAR(lines[1].second - videoStart, 2.6, 0.03) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PipelineSubtitles,
    ::testing::Values(SubtitleCase{"CopyIntoMkv", StreamMode::Copy, "", "subs.mkv", "subrip"},
                      SubtitleCase{"ToMovText", StreamMode::Encode, "mov_text", "subs.mp4",
                                   "mov_text"}),
    [](const ::testing::TestParamInfo<SubtitleCase>& info) { return info.param.name; });
