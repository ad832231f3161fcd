// Where an output ends: pictures that stop while the sound goes on, outputs
// cut short at their end, and the length a stream that begins late may lack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ConvertFailure.h"
#include "MediaProbe.h"
#include "Pipeline.h"
#include "TestSupport.h"

using namespace kovrane;

namespace {

// The outputs a conversion is judged in: containers that record each
// stream's own length (MP4, AVI, an MPEG program stream), Matroska, and a
// stream copy.
struct Output {
    const char* name;
    const char* extension;
    StreamMode mode;
    const char* video;  // encoder
    const char* audio;
    int rate;  // pictures per second of the encoding; 0: the source's timing
};

const Output kOutputs[] = {
    {"MP4", "mp4", StreamMode::Encode, "libx264", "aac", 0},
    {"AVI", "avi", StreamMode::Encode, "mpeg4", "libmp3lame", 0},
    {"MPEG program stream", "mpg", StreamMode::Encode, "mpeg2video", "mp2", 0},
    {"Matroska at 25 per second", "mkv", StreamMode::Encode, "libx264", "aac", 25},
    {"copied into MP4", "mp4", StreamMode::Copy, "", "", 0},
};

ConvertJob jobFor(const std::string& source, const std::string& output, const Output& o) {
    ConvertJob job;
    job.inputPath = source;
    job.outputPath = output;
    job.videoMode = o.mode;
    job.audioMode = o.mode;
    job.video.encoder = o.video;
    if (std::string(o.video) == "libx264") {
        job.video.options = {{"preset", "ultrafast"}};
    }
    job.video.frameRateNum = o.rate;
    job.audio.encoder = o.audio;
    job.threadBudget = 2;
    return job;
}

// Where the packets of a kind end in path, as its demuxer gives them.
double lastPacket(const std::string& path, const std::string& type) {
    double last = -1;
    for (const MediaProbe::PacketPlace& p : MediaProbe::packets(path)) {
        last = p.type == type ? std::max(last, p.time) : last;
    }
    return last;
}

// Whether path holds a packet of the type between from and to seconds.
bool packetsBetween(const std::string& path, const std::string& type, double from, double to) {
    for (const MediaProbe::PacketPlace& p : MediaProbe::packets(path)) {
        if (p.type == type && p.time > from && p.time < to) {
            return true;
        }
    }
    return false;
}

// A 160x120 MP4 at 25 pictures per second with a 440 Hz stereo tone: the
// pictures from pictureStart to seconds, the sound from soundStart to
// seconds; every sound packet from cutAt on holds zeros, which the sound
// decoder refuses (the packets are all there: the source is read to its
// end), so the sound decoded ends at cutAt.
std::string soundCutShort(TestSupport::TempDir& dir, const std::string& name, double seconds,
                          double pictureStart, double soundStart, double cutAt) {
    const std::string path = dir.file(name);
    const auto length = [seconds](double start) { return std::to_string(seconds - start); };
    if (!MediaProbe::ffmpeg(
            "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + length(pictureStart) +
            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + length(soundStart) +
            " -vf setpts=PTS+" + std::to_string(pictureStart) + "/TB -af asetpts=PTS+" +
            std::to_string(soundStart) +
            "/TB -ac 2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p "
            "-c:a aac " +
            path)) {
        return "";
    }
    std::string data = TestSupport::readFile(path);
    for (const MediaProbe::PacketPlace& p : MediaProbe::packets(path)) {
        if (p.type == "audio" && p.time >= cutAt) {
            data.replace(p.offset, p.size, std::string(p.size, '\0'));
        }
    }
    return dir.write(name, data);
}

// The sound's share of a conversion: the sound alone into MP4 or Matroska,
// or pictures and sound into Matroska or AVI.
struct SoundOutput {
    const char* name;
    const char* extension;
    bool pictures;
};

ConvertJob soundJob(const std::string& source, const std::string& output, const SoundOutput& o) {
    ConvertJob job;
    job.inputPath = source;
    job.outputPath = output;
    job.videoMode = o.pictures ? StreamMode::Encode : StreamMode::Off;
    const bool avi = std::string(o.extension) == "avi";
    job.video.encoder = avi ? "mpeg4" : "libx264";
    if (!avi) {
        job.video.options = {{"preset", "ultrafast"}};
    }
    job.audio.encoder = avi ? "libmp3lame" : "aac";
    job.threadBudget = 2;
    return job;
}

// path copied by libavformat's Matroska muxer writing to a pipe: the file's
// length is kept, its tracks' "DURATION" tags are not written.
bool withoutTrackLengths(const std::string& path, const std::string& copy) {
    return MediaProbe::ffmpeg("-i " + path + " -c copy -f matroska - > " + copy);
}

}  // namespace

// A Matroska source whose demuxer stops giving pictures while its sound goes
// on: damage in the last cluster that holds pictures (the sound runs on
// into a later one), its tracks' tags declaring 6 s of pictures; and the
// same stream of packets in a file that declares no length per track, the
// sound lacking the stretch too. The demuxer skips the damaged data, and
// nothing that reaches a decoder is damaged. Every output fails as a
// damaged source, naming where the pictures stop. Clean sources
// whose pictures end before their sound, declared so or not, convert on
// every route (Matroska at a fixed rate refused them before).
TEST(PipelineOutputEnd, PicturesThatStopWhileTheSoundGoesOnFailAsDamage) {
    TestSupport::TempDir dir;
    // Clusters of 2 s (one key picture, so no cluster begins at another):
    // 4 s to 6 s is the last with pictures.
    const std::string whole = dir.file("whole.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=6 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6.5 "
        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -fflags +bitexact "
        "-cluster_time_limit 2000 " +
        whole));
    // A fixed pattern over the cluster's pictures from 4.5 s on.
    std::string data = TestSupport::readFile(whole);
    long from = -1;
    for (const MediaProbe::PacketPlace& p : MediaProbe::packets(whole)) {
        if (from < 0 && p.type == "video" && p.time >= 4.5) {
            from = p.offset;
        }
    }
    ASSERT_GT(from, 0);
    unsigned seed = 50;
    const std::size_t start = static_cast<std::size_t>(from);
    for (std::size_t i = start; i < start + 4000u && i < data.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<char>(seed >> 16);
    }
    const std::string damaged = dir.write("damaged.mkv", data);
    const std::string tagged = dir.file("tagged.mkv");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 "
                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
                           "-af \"aselect='not(between(t\\,3\\,5.8))'\" "
                           "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac " +
                           tagged));
    const std::string stopped = dir.file("stopped.mkv");
    ASSERT_TRUE(withoutTrackLengths(tagged, stopped));
    const std::string shorter = dir.file("shorter.mkv");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 "
                           "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 "
                           "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac " +
                           shorter));
    const std::string shorterUndeclared = dir.file("shorter-undeclared.mkv");
    ASSERT_TRUE(withoutTrackLengths(shorter, shorterUndeclared));

    // The demuxer's pictures stop; its sound goes on.
    ASSERT_LT(lastPacket(damaged, "video"), 5.0);
    ASSERT_GT(lastPacket(damaged, "audio"), 6.2);
    ASSERT_LT(lastPacket(stopped, "video"), 3.0);
    ASSERT_FALSE(packetsBetween(stopped, "audio", 3.1, 5.7));
    ASSERT_GT(lastPacket(stopped, "audio"), 5.9);
    ASSERT_GT(MediaProbe::probe(stopped).duration, 5.9);
    // A clean source's pictures end before its sound.
    ASSERT_LT(lastPacket(shorterUndeclared, "video"), 3.0);
    ASSERT_GT(lastPacket(shorterUndeclared, "audio"), 5.9);

    struct Source {
        const char* name;
        const std::string& path;
        const char* stops;  // where the reason says the pictures stop; null: converts
    };
    const Source sources[] = {
        {"damaged in its last cluster of pictures", damaged, "00:00:04.5"},
        {"pictures stopped, no track lengths", stopped, "00:00:03.0"},
        {"pictures shorter than the sound", shorter, nullptr},
        {"pictures shorter than the sound, no track lengths", shorterUndeclared, nullptr},
    };
    int n = 0;
    for (const Source& s : sources) {
        for (const Output& o : kOutputs) {
            SCOPED_TRACE(std::string(s.name) + ", " + o.name);
            const std::string output = dir.file("out" + std::to_string(n++) + "." + o.extension);
            Pipeline pipeline(jobFor(s.path, output, o));
            const bool finished = pipeline.run();
            const std::string reason = pipeline.failureReason();
            if (s.stops == nullptr) {
                EXPECT_TRUE(finished) << reason;
                continue;
            }
            if (finished) {
                ADD_FAILURE() << "finished: " << output;
                continue;
            }
            EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged) << reason;
            const std::string told = "The source \"" + s.path + "\" is damaged at " +
                                     std::string(s.stops).substr(0, 8) + ": its pictures stop at " +
                                     s.stops;
            EXPECT_EQ(reason.rfind(told, 0), 0u) << reason;
            EXPECT_NE(reason.find(" while the converted range goes on to 00:00:06."),
                      std::string::npos)
                << reason;
        }
    }
}

// Outputs whose sound stops short of the 6 s it owes: the sound decoded
// ends 2.5 s early where it begins a second late (more than the second its
// length may lack), and 1.2 s early where it begins with the file, also
// when the pictures begin a second late: the grant of a late beginning is
// the late stream's own, never another's nor one where no stream begins
// late. Each output fails, in Matroska, AVI and the sound alone.
TEST(PipelineOutputEnd, AnOutputCutShortByMoreThanALateStartsLeadFails) {
    TestSupport::TempDir dir;
    const std::string soundLate = soundCutShort(dir, "sound-late.mp4", 6, 0, 1, 3.5);
    const std::string noneLate = soundCutShort(dir, "none-late.mp4", 6, 0, 0, 4.8);
    const std::string picturesLate = soundCutShort(dir, "pictures-late.mp4", 6, 1, 0, 4.8);
    ASSERT_FALSE(soundLate.empty() || noneLate.empty() || picturesLate.empty());
    ASSERT_NEAR(MediaProbe::probe(soundLate).first("audio")->startTime, 1.0, 0.05);
    ASSERT_NEAR(MediaProbe::probe(picturesLate).first("video")->startTime, 1.0, 0.05);
    const SoundOutput outputs[] = {{"pictures and sound, Matroska", "mkv", true},
                                   {"pictures and sound, AVI", "avi", true},
                                   {"sound alone, MP4", "m4a", false},
                                   {"sound alone, Matroska", "mka", false}};
    struct Source {
        const char* name;
        const std::string& path;
        bool pictures;  // judged with pictures only (they begin late)
    };
    const Source sources[] = {
        {"sound a second late, cut 2.5 s short", soundLate, false},
        {"none late, sound cut 1.2 s short", noneLate, false},
        {"pictures a second late, sound cut 1.2 s short", picturesLate, true}};
    int n = 0;
    for (const Source& s : sources) {
        for (const SoundOutput& o : outputs) {
            if (s.pictures && !o.pictures) {
                continue;
            }
            SCOPED_TRACE(std::string(s.name) + ", " + o.name);
            const std::string output = dir.file("cut" + std::to_string(n++) + "." + o.extension);
            Pipeline pipeline(soundJob(s.path, output, o));
            EXPECT_FALSE(pipeline.run()) << "finished: " << output;
            EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged)
                << pipeline.failureReason();
        }
    }
}

// A trimmed task of a source whose every chosen stream begins after the
// file's start (the sound 2 s in, after pictures not converted): the range
// begins at 4 s, where the sound is already playing, so the output's sound
// may lack nothing of the 6 s to the end, and one cut 1.2 s short fails,
// judged by the sound's own length or by the files' alone.
TEST(PipelineOutputEnd, ALateRangeIsGrantedNoLeadOfAStreamBeganBeforeIt) {
    TestSupport::TempDir dir;
    const std::string source = soundCutShort(dir, "trimmed.mp4", 10, 0, 2, 8.8);
    ASSERT_FALSE(source.empty());
    ASSERT_NEAR(MediaProbe::probe(source).first("audio")->startTime, 2.0, 0.05);
    // FLV keeps no length per stream: the files' length alone is judged.
    const SoundOutput outputs[] = {{"sound alone, MP4", "m4a", false},
                                   {"sound alone, Matroska", "mka", false},
                                   {"sound alone, FLV", "flv", false}};
    for (const SoundOutput& o : outputs) {
        SCOPED_TRACE(o.name);
        ConvertJob job = soundJob(source, dir.file(std::string("trimmed.") + o.extension), o);
        job.startTime = 4;
        Pipeline pipeline(job);
        EXPECT_FALSE(pipeline.run()) << "finished";
        EXPECT_EQ(pipeline.failureKind(), FailureKind::SourceDamaged) << pipeline.failureReason();
    }
}
