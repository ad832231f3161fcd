// The output check's count of pictures at its limit: an output missing a few
// per cent of the pictures it owes is refused, one short of a couple of
// pictures passes, and what a whole source of variable picture rate gives
// on every route passes.
#include <gtest/gtest.h>

#include <optional>

#include "ConvertFailure.h"
#include "MediaProbe.h"
#include "OutputVerifier.h"
#include "Pipeline.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

constexpr long kPictures = 250;  // 10 s at 25 per second
constexpr double kSeconds = 10.0;

// The check's reason for the files under expected; "" when they pass.
std::string verdict(const std::string& file, const VerifyExpectation& expected) {
    try {
        verifyOutputs({file}, expected);
        return "";
    } catch (const StageError& error) {
        EXPECT_EQ(error.kind(), FailureKind::VerifyFailed);
        return error.what();
    }
}

// Runs job on two threads: what the output holds, or nothing (the failure
// added to the test) when the task fails.
std::optional<MediaProbe::FileFacts> converted(ConvertJob job) {
    job.threadBudget = 2;
    Pipeline pipeline(job);
    if (!pipeline.run()) {
        ADD_FAILURE() << pipeline.failureReason();
        return std::nullopt;
    }
    return MediaProbe::probe(job.outputPath, true);
}

}  // namespace

// 250 pictures in 10 s with every n-th one dropped, the others at their
// times: 2 % missing (every 50th) lies within what the check allows for a
// picture or two lost to rounding; 5 % (every 20th) does not. Judged with
// the count the source gives and with the count a rate gives, in MP4 (the
// container counts) and in Matroska (counted packet by packet).
TEST(PipelineOutputCheck, RefusesAFewPerCentOfPicturesMissing) {
    TestSupport::TempDir dir;
    const auto make = [&](int everyNth, const std::string& extension) {
        const std::string path =
            dir.file("every" + std::to_string(everyNth) + "th." + extension);
        if (MediaProbe::fileSize(path) > 0) {
            return path;
        }
        const std::string drop = everyNth > 0 ? " -vf \"select='mod(n+1\\," +
                                                    std::to_string(everyNth) +
                                                    ")'\" -vsync vfr"
                                              : "";
        const bool made = MediaProbe::ffmpeg(
            "-f lavfi -i testsrc2=size=160x120:rate=25:duration=10" + drop +
            " -c:v libx264 -preset ultrafast -pix_fmt yuv420p " + path);
        return made ? path : std::string();
    };
    struct Case {
        const char* name;
        const char* extension;
        int everyNth;  // the pictures dropped; 0: none
        double rate;   // > 0: the pictures are owed by the length at this rate
        bool passes;
    };
    const Case cases[] = {
        {"MP4, whole", "mp4", 0, 0, true},
        {"MP4, 2 % missing", "mp4", 50, 0, true},
        {"MP4, 5 % missing", "mp4", 20, 0, false},
        {"Matroska, 2 % missing", "mkv", 50, 0, true},
        {"Matroska, 5 % missing", "mkv", 20, 0, false},
        {"MP4 made at 25 per second, 2 % missing", "mp4", 50, 25, true},
        {"MP4 made at 25 per second, 5 % missing", "mp4", 20, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = make(c.everyNth, c.extension);
        ASSERT_FALSE(file.empty());
        const long held = kPictures - (c.everyNth > 0 ? kPictures / c.everyNth : 0);
        ASSERT_EQ(MediaProbe::probe(file, true).streams.at(0).frames, held);
        VerifyExpectation expected;
        expected.streams = {"video"};
        expected.duration = kSeconds;
        expected.tolerance = durationTolerance(kSeconds);
        expected.pictureStream = 0;
        expected.pictures = c.rate > 0 ? 0 : kPictures;
        expected.pictureRate = c.rate;
        const std::string reason = verdict(file, expected);
        if (c.passes) {
            EXPECT_EQ(reason, "");
        } else if (reason.empty()) {
            ADD_FAILURE() << "an output holding " << held << " of " << kPictures
                          << " pictures passed";
        } else {
            EXPECT_NE(reason.find("holds " + std::to_string(held) + " pictures of the 25"),
                      std::string::npos)
                << reason;
        }
    }
}

// A source whose pictures come at a changing rate (100 at 50 per second,
// then 50 at 12.5 per second: 150 in 6 s), converted whole with its timing
// kept, at a fixed rate and copied: every output passes the check and
// holds the pictures it owes.
TEST(PipelineOutputCheck, AWholeVariableRateSourcePassesOnEveryRoute) {
    TestSupport::TempDir dir;
    const std::string source = dir.file("variable.mp4");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=50:duration=3 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
        "-vf \"setpts='if(lt(N\\,100)\\,N\\,100+(N-100)*4)/(50*TB)'\" -vsync vfr "
        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " +
        source));
    ASSERT_EQ(MediaProbe::probe(source, true).first("video")->frames, 150);
    struct Case {
        const char* name;
        const char* extension;
        StreamMode mode;
        int rate;  // pictures per second of the encoding; 0: the source's timing
    };
    const Case cases[] = {
        {"timing kept, MP4", "mp4", StreamMode::Encode, 0},
        {"timing kept, Matroska", "mkv", StreamMode::Encode, 0},
        {"25 per second, MP4", "mp4", StreamMode::Encode, 25},
        {"copied, Matroska", "mkv", StreamMode::Copy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertJob job;
        job.inputPath = source;
        job.outputPath = dir.file(std::string("out_") + c.extension + std::to_string(c.rate) +
                                  (c.mode == StreamMode::Copy ? "copy." : ".") + c.extension);
        job.videoMode = c.mode;
        job.video.encoder = "libx264";
        job.video.options = {{"preset", "ultrafast"}};
        job.video.frameRateNum = c.rate;
        job.audio.encoder = "aac";
        job.threadBudget = 2;
        Pipeline pipeline(job);
        ASSERT_TRUE(pipeline.run()) << pipeline.failureReason();
        const MediaProbe::FileFacts facts = MediaProbe::probe(job.outputPath, true);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_NEAR(facts.first("video")->frames, 150, 1);
        EXPECT_NEAR(facts.duration, 6.0, 0.2);
    }
}

// Whole sources whose chosen streams hold no data for a while, read without
// a fault: pictures and sound that both pause for 2 s in the middle (a
// recording paused), and pictures and sound that begin 0.4 s after another
// sound track of the file. What the source holds is converted: the stretch
// without pictures is no damage, whatever the sound does there.
TEST(PipelineOutputCheck, CleanSourcesWithoutPicturesForAWhileAreConverted) {
    TestSupport::TempDir dir;
    const std::string paused = dir.file("paused.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=6 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
        "-vf \"select='not(between(n\\,50\\,99))'\" -af \"aselect='not(between(t\\,2\\,4))'\" "
        "-vsync vfr -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " +
        paused));
    const std::string late = dir.file("late.ts");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-itsoffset 0.4 -f lavfi -i testsrc2=size=160x120:rate=25:duration=4 "
        "-itsoffset 0.4 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 "
        "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=4.4 "
        "-map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p "
        "-c:a aac " +
        late));
    struct Case {
        const char* name;
        const std::string& source;
        long pictures;  // what the source holds
        const char* output;
    };
    const Case cases[] = {{"pictures and sound paused", paused, 100, "paused.mp4"},
                          {"pictures and sound begin late", late, 100, "late.mp4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MediaProbe::probe(c.source, true).first("video")->frames, c.pictures);
        ConvertJob job;
        job.inputPath = c.source;
        job.outputPath = dir.file(c.output);
        job.video.encoder = "libx264";
        job.video.options = {{"preset", "ultrafast"}};
        job.audio.encoder = "aac";
        const std::optional<MediaProbe::FileFacts> facts = converted(job);
        if (facts) {
            ASSERT_NE(facts->first("video"), nullptr);
            EXPECT_GE(facts->first("video")->frames, c.pictures);
        }
    }
}

// Transport streams whose pictures begin 1 s after their sound, or the
// sound 1 s after the pictures, as recordings often do: a stream that begins
// late lasts from its own beginning in the source, and in the output from
// there (MP4) or from the file's start (AVI, Matroska's length); an MPEG
// program stream lists the sound first. Each route converts the whole
// source and keeps each stream's data.
TEST(PipelineOutputCheck, StreamsBeginningASecondLateAreConvertedOnEveryRoute) {
    TestSupport::TempDir dir;
    const std::string lateVideo = dir.file("late_video.ts");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=5 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
        "-vf setpts=PTS+1/TB -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac " +
        lateVideo));
    const std::string lateSound = dir.file("late_sound.ts");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=6 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 "
        "-af asetpts=PTS+1/TB -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac " +
        lateSound));
    struct Case {
        const char* name;
        const std::string& source;
        const char* extension;
        StreamMode video;
        StreamMode audio;
        int rate;       // pictures per second of the encoding; 0: the source's timing
        long pictures;  // what the output holds at least; 0: no pictures
    };
    const Case cases[] = {
        {"pictures late, 25 per second, MP4", lateVideo, "mp4", StreamMode::Encode,
         StreamMode::Encode, 25, 124},
        {"pictures late, 25 per second, Matroska", lateVideo, "mkv", StreamMode::Encode,
         StreamMode::Encode, 25, 124},
        {"pictures late, copied into MP4", lateVideo, "mp4", StreamMode::Copy, StreamMode::Copy, 0,
         124},
        {"sound late, MP4", lateSound, "mp4", StreamMode::Encode, StreamMode::Encode, 25, 149},
        {"pictures late, 25 per second, AVI", lateVideo, "avi", StreamMode::Encode,
         StreamMode::Encode, 25, 124},
        {"pictures late, 25 per second, MPEG program stream", lateVideo, "mpg", StreamMode::Encode,
         StreamMode::Encode, 25, 124},
        {"sound late, sound alone, MP4", lateSound, "m4a", StreamMode::Off, StreamMode::Encode, 0,
         0},
        {"sound late, sound alone, Matroska", lateSound, "mka", StreamMode::Off, StreamMode::Encode,
         0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertJob job;
        job.inputPath = c.source;
        job.outputPath = dir.file("out" + std::to_string(n++) + "." + c.extension);
        job.videoMode = c.video;
        job.audioMode = c.audio;
        // A program stream's streams come in the order of their first
        // packets, here the sound's first.
        const bool programStream = std::string(c.extension) == "mpg";
        job.video.encoder = programStream ? "mpeg2video" : "libx264";
        if (!programStream) {
            job.video.options = {{"preset", "ultrafast"}};
        }
        job.video.frameRateNum = c.rate;
        job.audio.encoder = programStream ? "mp2" : "aac";
        const std::optional<MediaProbe::FileFacts> facts = converted(job);
        if (!facts) {
            continue;
        }
        ASSERT_NE(facts->first("audio"), nullptr);
        if (c.pictures > 0) {
            ASSERT_NE(facts->first("video"), nullptr);
            EXPECT_GE(facts->first("video")->frames, c.pictures);
        }
    }
}

// A transport stream cut inside a group of pictures, as a recording cut
// anywhere is, with key frames 3 s apart: the pictures before its first key
// frame cannot be decoded by anyone. The output's pictures begin at that key
// frame (a copy's with it) and hold every picture from there; the sound
// plays from the start.
TEST(PipelineOutputCheck, ASourceCutInsideAGroupOfPicturesConvertsFromItsFirstKeyFrame) {
    TestSupport::TempDir dir;
    const std::string whole = dir.file("whole.ts");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=12 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=12 "
        "-c:v libx264 -preset ultrafast -g 75 -keyint_min 75 -sc_threshold 0 -pix_fmt yuv420p "
        "-c:a aac " +
        whole));
    const std::string data = TestSupport::readFile(whole);
    constexpr std::size_t kPacket = 188;
    // A tenth of the packets, about 1.2 s: inside the first group of pictures.
    const std::size_t cut = data.size() / kPacket / 10 * kPacket;
    ASSERT_GT(cut, 0u);
    const std::string source = dir.write("cut.ts", data.substr(cut));
    struct Case {
        const char* name;
        const char* extension;
        StreamMode mode;
        bool sound;
    };
    const Case cases[] = {{"25 per second, MP4", "mp4", StreamMode::Encode, true},
                          {"25 per second, Matroska", "mkv", StreamMode::Encode, true},
                          {"copied into MP4", "mp4", StreamMode::Copy, true},
                          {"pictures alone, 25 per second, MP4", "mp4", StreamMode::Encode, false},
                          {"pictures alone, copied into MP4", "mp4", StreamMode::Copy, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertJob job;
        job.inputPath = source;
        job.outputPath = dir.file("cut" + std::to_string(n++) + "." + c.extension);
        job.videoMode = c.mode;
        job.audioMode = c.sound ? c.mode : StreamMode::Off;
        job.video.encoder = "libx264";
        job.video.options = {{"preset", "ultrafast"}};
        job.video.frameRateNum = 25;
        job.audio.encoder = "aac";
        const std::optional<MediaProbe::FileFacts> facts = converted(job);
        if (!facts) {
            continue;
        }
        ASSERT_NE(facts->first("video"), nullptr);
        // The pictures from the key frame at 3 s to the end at 12 s.
        EXPECT_GE(facts->first("video")->frames, 9 * 25 - 2);
        if (c.sound) {
            ASSERT_NE(facts->first("audio"), nullptr);
            EXPECT_GT(facts->duration, 10.0);
        }
    }
}
