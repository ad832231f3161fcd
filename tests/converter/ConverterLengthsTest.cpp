// What a source owes, judged on the program's own road: convert_bench makes
// each task as the program makes it (the AV manager's locator, the profile
// fitted to the source, the task's timeline started as the conversion
// window starts it). Clean sources whose streams end apart by design (a
// slideshow, subtitles past the end, pictures that stop before the sound
// in every container, one still picture over long sound, sound that begins
// late, AVIs the ffmpeg command line remuxed) finish on a copy and on a
// re-encode, their outputs holding the whole length; sources cut short
// (a picture track 2 s short of what it declares, a WAV whose data chunk
// declares 2.4 GB, the files cut at their ends) fail naming where their
// data stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LengthFixtures.h"
#include "MediaProbe.h"
#include "TestClips.h"
#include "TestSupport.h"

namespace {

constexpr int kMp4Video = 10001001;        // re-encodes pictures and sound
constexpr int kWmvVideo = 10001006;        // into ASF, which gives each stream the file's length
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

// How a task of convert_bench ended: its state line's word ("finished",
// "error"), its reason and its output.
struct Outcome {
    std::string state;
    std::string reason;
    std::string output;
};

// Converts every input with the installed profile through convert_bench
// (ten minutes at most), its work folders and outputs inside dir; each
// input's outcome by its path. Empty when the run did not end by itself.
std::map<std::string, Outcome> convertAll(int profile, const std::vector<std::string>& inputs,
                                          const TestSupport::TempDir& dir, std::string* log) {
    const std::string out = dir.mkdir("out" + std::to_string(profile));
    const std::string logPath = dir.file("bench" + std::to_string(profile) + ".log");
    std::vector<std::string> args{CONVERT_BENCH, "--profile", std::to_string(profile),
                                  "--out",       out,         "--"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::string tmp = "TMPDIR=" + dir.mkdir("tmp");
    TestSupport::ChildProcess bench([&] {
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        putenv(const_cast<char*>(tmp.c_str()));
        execv(CONVERT_BENCH, argv.data());
        return 127;
    });
    // 0: every task finished, 1: some failed.
    const bool ended = bench.wait(600000) && (bench.exitedWith(0) || bench.exitedWith(1));
    *log = TestSupport::readFile(logPath);
    std::map<std::string, Outcome> outcomes;
    if (!ended) {
        *log = bench.describe() + "\n" + *log;
        return outcomes;
    }
    std::istringstream lines(*log);
    std::string line;
    std::string input;
    while (std::getline(lines, line)) {
        const auto value = [&line](const char* key) {
            const std::string prefix = std::string("  ") + key + "=";
            return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size())
                                                               : std::string();
        };
        if (!line.empty() && line[0] != ' ' && line.find('=') == std::string::npos) {
            input = line;
        } else if (!value("state").empty()) {
            const std::string state = value("state");
            const std::size_t open = state.find('(');
            outcomes[input].state = state.substr(open + 1, state.find(')') - open - 1);
        } else if (!value("reason").empty()) {
            outcomes[input].reason = value("reason");
        } else if (!value("output").empty()) {
            outcomes[input].output = value("output");
        }
    }
    return outcomes;
}

// The outcome of each source (anything with a path), in their order, of
// converting them all with profile; fewer when the run did not end by
// itself or left a source untold (a failure is added saying so).
template <typename Source>
std::vector<Outcome> outcomesOf(int profile, const std::vector<Source>& sources,
                                const TestSupport::TempDir& dir) {
    std::vector<std::string> inputs;
    for (const Source& s : sources) {
        inputs.push_back(s.path);
    }
    std::string log;
    const std::map<std::string, Outcome> outcomes = convertAll(profile, inputs, dir, &log);
    std::vector<Outcome> ordered;
    for (const Source& s : sources) {
        const auto found = outcomes.find(s.path);
        if (found == outcomes.end()) {
            ADD_FAILURE() << s.path << " untold by profile " << profile << ": " << log;
            break;
        }
        ordered.push_back(found->second);
    }
    return ordered;
}

// A clean source: the output must last from `least` to `most` seconds.
struct Clean {
    std::string name;
    std::string path;
    double least;
    double most;
};

}  // namespace

TEST(ConverterLengths, CleanSourcesFinishOnACopyAndOnAReEncode) {
    TestSupport::TempDir dir;
    const std::string pictures4 = "-f lavfi -i testsrc2=size=160x120:rate=10:duration=4 ";
    const std::string sound6 = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 ";
    const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p ";
    std::vector<Clean> sources;
    const auto made = [&](const char* name, const std::string& args, double least, double most) {
        const std::string path = dir.file(name);
        ASSERT_TRUE(MediaProbe::ffmpeg(args + " " + path)) << name;
        sources.push_back(Clean{name, path, least, most});
    };
    // Pictures that end (4 s) before the sound (6 s), in every container.
    for (const char* extension : {"mp4", "mov", "mkv", "webm", "avi", "wmv", "flv", "ts", "mpg"}) {
        const std::string name = std::string("pictures-first.") + extension;
        ASSERT_TRUE(LengthFixtures::picturesFirst(dir.file(name))) << name;
        sources.push_back(Clean{name, dir.file(name), 5.9, 6.6});
    }
    // A slideshow: its picture track's own tag says 5.1 s, libavformat
    // gives the stream the file's 15 s.
    ASSERT_TRUE(LengthFixtures::slideshow(dir.file("slideshow.mkv")));
    sources.push_back(Clean{"slideshow.mkv", dir.file("slideshow.mkv"), 14.9, 15.6});
    // 8 s of pictures and sound, a subtitle cue to 10 s; with and without
    // the tracks' lengths.
    for (const bool tagged : {true, false}) {
        const std::string name =
            tagged ? "subtitle-past-the-end.mkv" : "subtitle-past-the-end-untagged.mkv";
        ASSERT_TRUE(LengthFixtures::subtitlePastTheEnd(dir.file(name), tagged)) << name;
        sources.push_back(Clean{name, dir.file(name), 7.9, 10.6});
    }
    made("sound.mp3", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=6 -c:a libmp3lame",
         5.9, 6.6);
    // One picture over 10 s of sound: a cover in an MP3's tag, a picture
    // stream of one frame in MP4 and Matroska.
    const std::string cover = dir.file("cover.png");
    ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i color=c=red:size=64x64 -frames:v 1 " + cover));
    made("cover.mp3",
         "-f lavfi -i sine=duration=10 -i " + cover +
             " -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic",
         9.9, 10.6);
    const std::string one = dir.file("one.mkv");
    const std::string tone = dir.file("tone.m4a");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i color=c=red:size=160x120 -frames:v 1 " + h264 + one));
    ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i sine=duration=10 -c:a aac " + tone));
    made("still.mp4", "-i " + one + " -i " + tone + " -c copy", 9.9, 10.6);
    made("still.mkv", "-i " + one + " -i " + tone + " -c copy", 9.9, 10.6);
    // Sound that begins 2 s after the pictures.
    for (const char* name : {"late-sound.mp4", "late-sound.mkv"}) {
        made(name,
             "-f lavfi -i testsrc2=size=160x120:rate=10:duration=6 "
             "-f lavfi -i sine=duration=4 -af asetpts=PTS+2/TB " +
                 h264 + "-c:a aac",
             5.9, 6.6);
    }
    // AVIs the ffmpeg command line remuxed: H.264 with reordered pictures
    // (no presentation times) and AAC; MPEG-4 with MP3, the pictures (8 s)
    // ending before the sound (10 s); pictures with their sound offset by
    // 1.5 s, which the AVI holds with empty chunks.
    const std::string h264Mp4 = dir.file("h264.mp4");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        pictures4 + sound6 + "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac " + h264Mp4));
    made("remuxed-h264-aac.avi", "-i " + h264Mp4 + " -c copy", 5.9, 6.6);
    const std::string mpeg4Mkv = dir.file("mpeg4.mkv");
    ASSERT_TRUE(MediaProbe::ffmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=10:duration=8 "
        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -c:v mpeg4 "
        "-c:a libmp3lame " +
        mpeg4Mkv));
    made("remuxed-mpeg4-mp3.avi", "-i " + mpeg4Mkv + " -c copy", 9.9, 10.6);
    const std::string pictures10 = dir.file("pictures10.avi");
    const std::string sound10 = dir.file("sound10.mp3");
    ASSERT_TRUE(
        MediaProbe::ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=10:duration=10 "
                           "-c:v mpeg4 " +
                           pictures10));
    ASSERT_TRUE(MediaProbe::ffmpeg("-f lavfi -i sine=duration=10 -c:a libmp3lame " + sound10));
    made("sound-offset.avi",
         "-i " + pictures10 + " -itsoffset 1.5 -i " + sound10 + " -map 0:v -map 1:a -c copy", 9.9,
         11.6);
    // A WAV whose header states its 20 s of data.
    ASSERT_TRUE(LengthFixtures::wav(dir.file("tone.wav"), 20, 20 * 16000));
    sources.push_back(Clean{"tone.wav", dir.file("tone.wav"), 19.9, 20.6});

    for (const int profile : {kMp4Video, kWmvVideo, kSameFormatCopy, kMkvCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        const std::vector<Outcome> outcomes = outcomesOf(profile, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Clean& c = sources[i];
            const Outcome& o = outcomes[i];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(o.state, "finished") << o.reason;
            if (o.state != "finished") {
                continue;
            }
            // Read back: the output's packets go on as long as the source's
            // sound and pictures (the last one begins within a frame of the
            // end), and no longer than the source; and so does the length
            // it states, as players show it (but libavformat's reading of
            // an ASF file's, which adds a late stream's start to the length
            // the file gives every stream).
            double last = 0;
            for (const MediaProbe::PacketPlace& p : MediaProbe::packets(o.output)) {
                last = std::max(last, p.time);
            }
            EXPECT_GE(last, c.least - 0.3) << o.output;
            EXPECT_LE(last, c.most) << o.output;
            const MediaProbe::FileFacts facts = MediaProbe::probe(o.output);
            if (facts.formatName != "asf") {
                EXPECT_GE(facts.duration, c.least) << o.output;
                EXPECT_LE(facts.duration, c.most) << o.output;
            }
        }
    }
}

// A cut source: its task fails with a reason that begins with `told`, and
// where that says the data end (a number of seconds), near endsAt (-1: not
// told so).
struct Cut {
    std::string name;
    std::string path;
    std::string told;
    double endsAt;
};

TEST(ConverterLengths, CutSourcesFailNamingWhereTheyStop) {
    TestSupport::TempDir dir;
    std::vector<Cut> sources;
    // 300 s of sound, 298 s of pictures whose track declares 300 s: the
    // pictures of its last 2 s are gone.
    const std::string pictures = dir.file("pictures-2s-short.mkv");
    ASSERT_TRUE(LengthFixtures::picturesShortOfTheirTag(pictures, 298, 300, 300));
    sources.push_back(Cut{"pictures-2s-short.mkv", pictures,
                          "The source \"" + pictures +
                              "\" is damaged at 00:04:58: its pictures stop at 00:04:58.0 "
                              "while the converted range goes on to 00:05:00.",
                          -1});
    // A long recording's data chunk declares 2.4 GB (150000 s); 20 s are
    // there.
    const std::string wav = dir.file("recording-cut.wav");
    ASSERT_TRUE(LengthFixtures::wav(wav, 20, 2400000000u));
    sources.push_back(Cut{
        "recording-cut.wav", wav,
        "The source \"" + wav + "\" ends at 20.00 s, before its declared duration of 150000.00 s",
        -1});
    // The files cut at their ends that the checks were first written for:
    // each stops where its data stop.
    const struct {
        const char* name;
        const std::string& (*clip)();
    } cutFiles[] = {{"truncated.mp4", &TestClips::truncatedMp4},
                    {"truncated.mkv", &TestClips::truncatedMkv},
                    {"truncated.avi", &TestClips::truncatedAvi},
                    {"truncated.wav", &TestClips::truncatedWav},
                    {"truncated.wmv", &TestClips::truncatedWmv}};
    for (const auto& c : cutFiles) {
        const std::string path = dir.file(c.name);
        ASSERT_FALSE(c.clip().empty()) << c.name;
        dir.write(c.name, TestSupport::readFile(c.clip()));
        double last = 0;
        for (const MediaProbe::PacketPlace& p : MediaProbe::packets(path)) {
            last = std::max(last, p.time);
        }
        sources.push_back(Cut{c.name, path, "The source \"" + path + "\" ends at ", last});
    }
    for (const int profile : {kMp4Video, kMkvCopy}) {
        SCOPED_TRACE("profile " + std::to_string(profile));
        const std::vector<Outcome> outcomes = outcomesOf(profile, sources, dir);
        ASSERT_EQ(outcomes.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Cut& c = sources[i];
            const Outcome& o = outcomes[i];
            SCOPED_TRACE(c.name);
            const std::string& reason = o.reason;
            EXPECT_EQ(o.state, "error") << o.output;
            EXPECT_EQ(reason.rfind(c.told, 0), 0u) << reason;
            if (c.endsAt >= 0 && reason.rfind(c.told, 0) == 0) {
                // The time its last packet ends, a frame or so after it
                // begins.
                EXPECT_NEAR(std::atof(reason.c_str() + c.told.size()), c.endsAt + 0.05, 0.15)
                    << reason;
                EXPECT_NE(reason.find(" s, before its declared duration of "), std::string::npos)
                    << reason;
            }
        }
    }
}
