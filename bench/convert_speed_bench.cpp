// How long a user waits for the converter (libkovrane.so, driven as the
// program drives it) against the limits of its work and its peers, in one
// run:
//
//   convert_speed_bench [--quick] [--rounds N] [--task-rounds N]
//                       [--only speed|tasks|fixed|remux] [--nice N]
//
// 1. speed, on a filmed-like source (1080p24, 24 s, grain and a slow pan,
//    5.1 sound) and a synthetic one (1080p30 testsrc2, 20 s, stereo), with
//    the installed "MP4 H.264 Video" profile: the converter against the
//    encoder alone on frames decoded beforehand, the ffmpeg command line and
//    HandBrake's command line with the same settings (SpeedReferences.h);
//    the sizes of the picture streams they wrote (the same settings must do
//    the same work), and the processor time of the pieces of the work on
//    their own (the encoder, decoding, the sound), which tell where a
//    converter's time beyond the encoder's goes.
// 2. tasks, several tasks at once as the conversion window runs them: two
//    and four 1080p tasks at once against the same tasks one after another
//    and against as many ffmpeg command lines side by side, with the peak
//    memory per task and the converter's processor time by thread.
// 3. fixed: the per-task cost on a 2 s clip, the converter's time less the
//    ffmpeg command line's.
// 4. remux: a stream copy of a longer file against ffmpeg -c copy followed
//    by a sync of its output.
// --quick runs 1 and 2 on 10 s sources with fewer rounds (a check that all
// works, not figures to quote). Every side of a comparison is a whole
// process (wall time, processor time and peak memory measured alike),
// rounds interleaved as SpeedRounds.h says; every ratio is printed with
// its goal and whether it is met. Figures only; nothing here fails on a
// time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "SpeedReferences.h"
#include "SpeedRounds.h"

using namespace BenchKit;
using namespace SpeedRounds;

namespace {

constexpr int kMp4H264Profile = 10001001;
constexpr int kCopyStreamsProfile = 10001702;
constexpr int kWidth = 1920, kHeight = 1080;

struct Options {
    bool quick = false;
    int rounds = 5;
    int taskRounds = 3;
    int clipRounds = 7;
    int remuxRounds = 5;
    int remuxLoops = 12;  // the remuxed file is a source this many times over
    int nice = 0;
    std::string only;
};

// A generated source of the speed comparison.
struct Source {
    const char* kind;
    int fps;
    int seconds;
    bool filmed;  // grain, a pan and 5.1 sound; else testsrc2 and stereo
    std::string path;
};

bool make(Source& s, const std::string& folder) {
    s.path = folder + "/" + s.kind + ".mp4";
    std::printf("making the %s source: %dx%d %d fps %d s, %s sound\n", s.kind, kWidth, kHeight,
                s.fps, s.seconds, s.filmed ? "5.1" : "stereo");
    std::fflush(stdout);
    return s.filmed ? makeFilmedSource(s.path, kWidth, kHeight, s.fps, s.seconds, true)
                    : makeSource(s.path, kWidth, kHeight, s.fps, s.seconds);
}

Measure run(const std::string& command) {
    return runCommand(command);
}

// The converter with its threads watched.
Measure watched(const std::string& command) {
    return runCommand(command, true);
}

// Where the converter's processor time went, thread by thread (medians of
// the rounds); its threads are named "kv-<stage>" and the codecs' threads
// bear the name of the stage that started them.
std::string threadProfile(const Side& side) {
    std::map<std::string, std::vector<double>> byName;
    for (const Measure& m : side.rounds) {
        if (m.ok) {
            for (const auto& thread : m.threadSeconds) {
                byName[thread.first].push_back(thread.second);
            }
        }
    }
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& entry : byName) {
        rows.emplace_back(median(entry.second), entry.first);
    }
    std::sort(rows.rbegin(), rows.rend());
    std::string text;
    for (const auto& row : rows) {
        if (row.first >= 0.05) {
            text += format("%s%s %.1f", text.empty() ? "" : ", ", row.second.c_str(), row.first);
        }
    }
    return text;
}

// The median processor seconds of a command run three times.
double medianCpu(const std::string& command) {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) {
        const Measure m = runCommand(command);
        if (m.ok) {
            values.push_back(m.cpuSeconds);
        }
    }
    return median(values);
}

void compareSizes(const std::string& label, const std::string& converter, const std::string& alone,
                  const std::string& ffmpeg, const std::string& handbrake) {
    const long long ours = SpeedReferences::videoBytes(converter);
    const long long encoder = SpeedReferences::videoBytes(alone);
    const long long command = SpeedReferences::videoBytes(ffmpeg);
    const double off = encoder > 0 ? 100.0 * (double(ours) - double(encoder)) / double(encoder) : 0;
    summary(label + format("picture stream bytes: converter %lld, encoder alone %lld (%+.3f %%, "
                           "goal within 0.5 %%), ffmpeg %lld (%s)",
                           ours, encoder, off, command, ours == command ? "the same" : "differs"));
    if (!handbrake.empty()) {
        summary(label + format("picture bit rates: converter %.0f, handbrake %.0f kbit/s",
                               SpeedReferences::videoKbps(converter),
                               SpeedReferences::videoKbps(handbrake)));
    }
}

void speed(const Options& o, const std::string& folder, Source& source, bool handbrake) {
    std::printf("\n== speed, %s source\n", source.kind);
    const std::string memory = SpeedReferences::memoryFolder("convert-speed-raw");
    const std::string scratch = memory.empty() ? folder : memory;
    const std::string raw = scratch + "/frames.yuv";
    if (!make(source, folder) || !SpeedReferences::decodeRawFrames(source.path, raw)) {
        std::printf("cannot make the %s source\n", source.kind);
        removeFolder(memory);
        return;
    }
    const std::string kind = source.kind;
    const std::string ours = folder + "/converter-" + kind;
    shell("mkdir -p " + quote(ours));
    const std::string converted = ours + "/" + kind + ".mp4";
    const std::string alone = scratch + "/encoder-alone.mp4";
    const std::string ffmpeg = folder + "/ffmpeg-" + kind + ".mp4";
    const std::string hb = folder + "/handbrake-" + kind + ".mp4";
    const std::string fps = std::to_string(source.fps);
    std::vector<Side> sides = {
        {"converter",
         [&] {
             return watched(
                 SpeedReferences::converterCommand({source.path}, ours, kMp4H264Profile, 1));
         },
         {}},
        {"encoder-alone",
         [&] {
             return run(SpeedReferences::encoderAloneCommand(raw, kWidth, kHeight, fps, alone));
         },
         {}},
        {"ffmpeg", [&] { return run(SpeedReferences::ffmpegCommand(source.path, ffmpeg)); }, {}},
    };
    if (handbrake) {
        sides.push_back({"handbrake",
                         [&] { return run(SpeedReferences::handbrakeCommand(source.path, hb)); },
                         {}});
    }
    interleave(sides, o.rounds);
    printSeconds(sides);
    const std::string label = kind + format(" (%d s, %d rounds): ", source.seconds, o.rounds);
    compare(label + "converter/encoder-alone", "<= 1.05", sides[0], sides[1]);
    compare(label + "converter/ffmpeg", "<= 0.9", sides[0], sides[2]);
    if (handbrake) {
        compare(label + "converter/handbrake", "< 1", sides[0], sides[3]);
    }
    compareSizes(label, converted, alone, ffmpeg, handbrake ? hb : "");
    // Where the time beyond the encoder's goes: the other pieces of the
    // work on their own (medians of three runs).
    const double encoderCpu = processorSeconds(sides[1]).median;
    const double decodeCpu = medianCpu(SpeedReferences::decodeAloneCommand(source.path));
    const double soundCpu = medianCpu(SpeedReferences::soundAloneCommand(source.path));
    const Spread ourTime = seconds(sides[0]);
    const Spread encoderTime = seconds(sides[1]);
    summary(label +
            format("processor seconds: encoder alone %.1f + decoding alone (one thread) "
                   "%.1f + sound alone %.1f = %.1f; converter %.1f",
                   encoderCpu, decodeCpu, soundCpu, encoderCpu + decodeCpu + soundCpu,
                   processorSeconds(sides[0]).median) +
            format("; wall: converter %.2f s, encoder alone %.2f s", ourTime.median,
                   encoderTime.median));
    summary(label + "the converter's processor seconds by thread: " + threadProfile(sides[0]));
    removeFolder(memory);
}

void tasks(const Options& o, const std::string& folder, Source& source) {
    if (source.path.empty() && !make(source, folder)) {
        std::printf("cannot make the tasks' source\n");
        return;
    }
    for (int n : {2, 4}) {
        std::printf("\n== %d tasks: the %s source (%d s 1080p%d) %d times\n", n, source.kind,
                    source.seconds, source.fps, n);
        const std::vector<std::string> inputs(n, source.path);
        const std::string together = folder + "/together" + std::to_string(n);
        const std::string oneByOne = folder + "/one-by-one" + std::to_string(n);
        shell("mkdir -p " + quote(together) + " " + quote(oneByOne));
        std::vector<std::string> ffmpegs;
        for (int i = 0; i < n; ++i) {
            ffmpegs.push_back(SpeedReferences::ffmpegCommand(
                source.path, folder + "/side" + std::to_string(i) + ".mp4"));
        }
        std::vector<Side> sides = {
            {"at-once",
             [&] {
                 return watched(
                     SpeedReferences::converterCommand(inputs, together, kMp4H264Profile, n));
             },
             {}},
            {"one-after-another",
             [&] {
                 return run(
                     SpeedReferences::converterCommand(inputs, oneByOne, kMp4H264Profile, 1));
             },
             {}},
            {"ffmpeg-side-by-side", [&] { return run(SpeedReferences::sideBySide(ffmpegs)); }, {}},
        };
        interleave(sides, o.taskRounds);
        printSeconds(sides);
        const std::string label =
            format("%d tasks at once (%d s each, %d rounds): ", n, source.seconds, o.taskRounds);
        compare(label + "converter/one after another", "<= 1.0", sides[0], sides[1]);
        compare(label + "converter/ffmpeg side by side", "<= 1.0", sides[0], sides[2]);
        summary(label + format("peak memory per task: converter %.0f MiB (one process: its peak "
                               "over %d), one after another %.0f MiB, ffmpeg %.0f MiB",
                               peakKb(sides[0]).median / 1024.0 / n, n,
                               peakKb(sides[1]).median / 1024.0, peakKb(sides[2]).median / 1024.0));
        summary(label + "the converter's processor seconds by thread, all tasks: " +
                threadProfile(sides[0]));
    }
}

void fixedCost(const Options& o, const std::string& folder) {
    const std::string clip = folder + "/clip.mp4";
    std::printf("\n== fixed cost per task: 640x360 25 fps 2 s clip\n");
    if (!makeSource(clip, 640, 360, 25, 2)) {
        std::printf("cannot make the clip\n");
        return;
    }
    const std::string ours = folder + "/clip-converter";
    shell("mkdir -p " + quote(ours));
    std::vector<Side> sides = {
        {"converter",
         [&] { return run(SpeedReferences::converterCommand({clip}, ours, kMp4H264Profile, 1)); },
         {}},
        {"ffmpeg",
         [&] { return run(SpeedReferences::ffmpegCommand(clip, folder + "/clip-ffmpeg.mp4")); },
         {}},
    };
    interleave(sides, o.clipRounds);
    compare("fixed cost: converter-ffmpeg", "<= +0.03 s", sides[0], sides[1], true);
    summary(format("fixed cost: medians %.3f against %.3f s", seconds(sides[0]).median,
                   seconds(sides[1]).median));
}

void remux(const Options& o, const std::string& folder) {
    const std::string source = folder + "/remux-source.mp4";
    const std::string big = folder + "/remux-long.mp4";
    const int seconds = 10;
    std::printf("\n== remux: a %d s 1080p source %d times over\n", seconds, o.remuxLoops);
    if (!makeSource(source, kWidth, kHeight, 25, seconds) ||
        !shell("ffmpeg -nostdin -hide_banner -v error -y -stream_loop " +
               std::to_string(o.remuxLoops - 1) + " -i " + quote(source) + " -c copy " +
               quote(big))) {
        std::printf("cannot make the remux source\n");
        return;
    }
    std::printf("  %.1f MB\n", std::atof(commandOutput("stat -c %s " + quote(big)).c_str()) / 1e6);
    const std::string ours = folder + "/remux-converter";
    shell("mkdir -p " + quote(ours));
    std::vector<Side> sides = {
        {"converter",
         [&] {
             return run(SpeedReferences::converterCommand({big}, ours, kCopyStreamsProfile, 1));
         },
         {}},
        {"ffmpeg+sync",
         [&] { return run(SpeedReferences::remuxCommand(big, folder + "/remux-ffmpeg.mp4")); },
         {}},
    };
    interleave(sides, o.remuxRounds);
    compare("remux: converter/(ffmpeg -c copy + sync)", "<= 1.0", sides[0], sides[1]);
    summary(format("remux: medians %.3f against %.3f s", SpeedRounds::seconds(sides[0]).median,
                   SpeedRounds::seconds(sides[1]).median));
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--quick") {
            o.quick = true;
            o.rounds = 3;
            o.taskRounds = 1;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "unknown argument %s\n", key.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (key == "--rounds") {
            o.rounds = std::max(1, std::atoi(value));
        } else if (key == "--task-rounds") {
            o.taskRounds = std::max(1, std::atoi(value));
        } else if (key == "--only") {
            o.only = value;
        } else if (key == "--nice") {
            o.nice = std::atoi(value);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", key.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        return 2;
    }
    setNice(o.nice);
    const auto wanted = [&](const char* part) {
        if (!o.only.empty()) {
            return o.only == part;
        }
        return !o.quick || std::string(part) == "speed" || std::string(part) == "tasks";
    };
    const bool handbrake = wanted("speed") && SpeedReferences::hasHandBrake();
    const std::string folder = makeFolder("convert-speed");
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", workFolderFailure().c_str());
        return 1;
    }
    Source film{"film", 24, o.quick ? 10 : 24, true, ""};
    Source synthetic{"synthetic", 30, o.quick ? 10 : 20, false, ""};
    std::printf("load average before: %s\ncores=%u nice=%d rounds=%d task rounds=%d%s%s\n",
                loadAverage().c_str(), coreCount(), o.nice, o.rounds, o.taskRounds,
                o.quick ? " (quick: short sources, not figures to quote)" : "",
                handbrake || !wanted("speed")
                    ? ""
                    : "\nHandBrakeCLI is not installed (Debian's handbrake-cli): its figures are "
                      "left out");
    if (wanted("speed")) {
        speed(o, folder, film, handbrake);
        speed(o, folder, synthetic, handbrake);
    }
    if (wanted("tasks")) {
        tasks(o, folder, film);
    }
    if (wanted("fixed")) {
        fixedCost(o, folder);
    }
    if (wanted("remux")) {
        remux(o, folder);
    }
    removeFolder(folder);
    std::printf("\nload average after: %s\nfigures:\n", loadAverage().c_str());
    printSummary();
    return 0;
}
