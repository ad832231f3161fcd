// How close the converter (libkovrane.so, driven as the program drives it)
// comes to the limits its work has, in one run:
//
//   convert_speed_bench [--seconds N] [--rounds N] [--clip-rounds N]
//                       [--remux-rounds N] [--only speed|fixed|remux|queue] [--nice N]
//
// 1. speed, on a generated 1080p source and on one that encodes like filmed
//    video (grain and a slow pan): the converter with the installed "MP4
//    H.264 Video" profile against the encoder alone on frames decoded
//    beforehand, the ffmpeg command line and HandBrake's command line with
//    the same settings (SpeedReferences.h); the output bit rates of the
//    converter and HandBrake are printed beside.
// 2. fixed: the per-task cost on a 2 s clip, the converter's time less the
//    ffmpeg command line's.
// 3. remux: a stream copy of a longer file against ffmpeg -c copy followed
//    by a sync of its output.
// 4. queue: four tasks at once against one at the program's default
//    settings (every core to each task, four at once): throughput ratio and
//    peak memory.
// Every side runs in a child process (wall time, CPU time, peak memory alike);
// the sides of a round run back to back, the first one changing every round,
// and the figures are medians of the rounds' ratios. Figures only; nothing
// here fails on a time.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "ConvertTasks.h"
#include "SpeedReferences.h"

using namespace BenchKit;
using namespace ConvertTasks;

namespace {

constexpr int kMp4H264Profile = 10001001;
constexpr int kCopyStreamsProfile = 10001702;
constexpr int kWidth = 1920, kHeight = 1080, kFps = 25;

struct Options {
    int seconds = 4;
    int rounds = 3;
    int clipRounds = 7;
    int remuxRounds = 5;
    int remuxLoops = 12;  // the remuxed file is the source this many times over
    int nice = 0;
    std::string only;
    std::string ab;  // NAME=VALUE set in a second converter side's process
};

// One side of a comparison and what its rounds measured.
struct Side {
    std::string name;
    std::function<Measure()> run;
    std::vector<Measure> rounds;
};

// rounds rounds of every side, back to back, the first side moving on by
// one every round.
void interleave(std::vector<Side>& sides, int rounds) {
    const std::size_t n = sides.size();
    for (int round = 0; round < rounds; ++round) {
        for (Side& s : sides) {
            s.rounds.emplace_back();
        }
        for (std::size_t k = 0; k < n; ++k) {
            Side& s = sides[(round + k) % n];
            s.rounds.back() = s.run();
        }
        std::printf("  round %d:", round + 1);
        for (const Side& s : sides) {
            const Measure& m = s.rounds.back();
            std::printf(" %s %.2f s cpu %.1f s rss %ld KiB%s;", s.name.c_str(), m.seconds,
                        m.cpuSeconds, m.maxRssKb, m.ok ? "" : " FAILED");
        }
        std::printf(" load %s\n", loadAverage().c_str());
        std::fflush(stdout);
    }
}

// The median over the rounds both finished of a's time over b's (or, with
// difference, a's less b's); 0 when none did. cpu: processor time instead
// of wall time.
double pairMedian(const Side& a, const Side& b, bool difference = false, bool cpu = false) {
    std::vector<double> values;
    for (std::size_t r = 0; r < a.rounds.size() && r < b.rounds.size(); ++r) {
        const Measure& x = a.rounds[r];
        const Measure& y = b.rounds[r];
        if (x.ok && y.ok) {
            const double u = cpu ? x.cpuSeconds : x.seconds;
            const double v = cpu ? y.cpuSeconds : y.seconds;
            values.push_back(difference ? u - v : u / v);
        }
    }
    return median(values);
}

double medianSeconds(const Side& side) {
    std::vector<double> values;
    for (const Measure& m : side.rounds) {
        if (m.ok) {
            values.push_back(m.seconds);
        }
    }
    return median(values);
}

Measure convertInChild(const std::vector<TaskSpec>& tasks, int profile, int threads, int atOnce) {
    return inChild([&] { return convertAll(tasks, profile, threads, atOnce); });
}

// Figures worth keeping, printed together at the end.
std::vector<std::string> g_summary;

void summary(const char* format, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    g_summary.push_back(text);
    std::printf("%s\n", text);
}

void speed(const Options& o, const std::string& folder, const char* kind, bool filmed,
           bool handbrake) {
    const std::string source = folder + "/" + kind + ".mp4";
    std::printf("\n== speed, %s source: %dx%d %d fps %d s\n", kind, kWidth, kHeight, kFps,
                o.seconds);
    std::fflush(stdout);
    const bool made = filmed ? makeFilmedSource(source, kWidth, kHeight, kFps, o.seconds)
                             : makeSource(source, kWidth, kHeight, kFps, o.seconds);
    const std::string memory = SpeedReferences::memoryFolder("convert-speed-raw");
    const std::string raw = (memory.empty() ? folder : memory) + "/frames.yuv";
    if (!made || !SpeedReferences::decodeRawFrames(source, raw)) {
        std::printf("cannot make the %s source\n", kind);
        removeFolder(memory);
        return;
    }
    const std::vector<TaskSpec> task = {
        {timelineFor(source, folder, 0), folder + "/converter.mp4", true}};
    const int cores = static_cast<int>(coreCount());
    std::vector<Side> sides = {
        {"converter", [&] { return convertInChild(task, kMp4H264Profile, cores, 1); }, {}},
        {"encoder-alone",
         [&] {
             return runCommand(
                 SpeedReferences::encoderAloneCommand(raw, kWidth, kHeight, kFps));
         },
         {}},
        {"ffmpeg",
         [&] {
             return runCommand(SpeedReferences::ffmpegCommand(source, folder + "/ffmpeg.mp4"));
         },
         {}},
    };
    if (!o.ab.empty()) {
        sides.push_back({"converter-" + o.ab,
                         [&] {
                             return inChild([&] {
                                 putenv(const_cast<char*>(o.ab.c_str()));
                                 return convertAll(task, kMp4H264Profile, cores, 1);
                             });
                         },
                         {}});
    }
    if (handbrake) {
        sides.push_back({"handbrake",
                         [&] {
                             return runCommand(SpeedReferences::handbrakeCommand(
                                 source, folder + "/handbrake.mp4"));
                         },
                         {}});
    }
    interleave(sides, o.rounds);
    removeFolder(memory);
    std::printf("  median seconds:");
    for (const Side& s : sides) {
        std::printf(" %s %.2f;", s.name.c_str(), medianSeconds(s));
    }
    std::printf("\n");
    std::string label = std::string(kind) + ": ";
    summary((label + "converter/encoder-alone=%.3f (goal <= 1.05), cpu time %.3f").c_str(),
            pairMedian(sides[0], sides[1]), pairMedian(sides[0], sides[1], false, true));
    summary((label + "converter/ffmpeg=%.3f (goal <= 0.9), cpu time %.3f").c_str(),
            pairMedian(sides[0], sides[2]), pairMedian(sides[0], sides[2], false, true));
    if (!o.ab.empty()) {
        summary((label + "converter/converter-B=%.3f, cpu time %.3f").c_str(),
                pairMedian(sides[0], sides[3]), pairMedian(sides[0], sides[3], false, true));
        summary((label + "converter-B/encoder-alone=%.3f, cpu time %.3f").c_str(),
                pairMedian(sides[3], sides[1]), pairMedian(sides[3], sides[1], false, true));
    }
    if (handbrake) {
        const double ours = SpeedReferences::videoKbps(folder + "/converter.mp4");
        const double theirs = SpeedReferences::videoKbps(folder + "/handbrake.mp4");
        summary((label + "converter/handbrake=%.3f (goal <= 0.85), cpu time %.3f").c_str(),
                pairMedian(sides[0], sides.back()), pairMedian(sides[0], sides.back(), false, true));
        summary((label + "video bit rates: converter %.0f, handbrake %.0f kbit/s").c_str(), ours,
                theirs);
    }
}

void fixedCost(const Options& o, const std::string& folder) {
    const std::string clip = folder + "/clip.mp4";
    std::printf("\n== fixed cost per task: 640x360 %d fps 2 s clip\n", kFps);
    if (!makeSource(clip, 640, 360, kFps, 2)) {
        std::printf("cannot make the clip\n");
        return;
    }
    const std::vector<TaskSpec> task = {
        {timelineFor(clip, folder, 100), folder + "/clip-converter.mp4", true}};
    const int cores = static_cast<int>(coreCount());
    std::vector<Side> sides = {
        {"converter", [&] { return convertInChild(task, kMp4H264Profile, cores, 1); }, {}},
        {"ffmpeg",
         [&] {
             return runCommand(
                 SpeedReferences::ffmpegCommand(clip, folder + "/clip-ffmpeg.mp4"));
         },
         {}},
    };
    interleave(sides, o.clipRounds);
    summary("fixed cost: converter-ffmpeg=%+.3f s (goal <= +0.03 s), cpu time %+.3f s",
            pairMedian(sides[0], sides[1], true), pairMedian(sides[0], sides[1], true, true));
    summary("fixed cost: medians %.3f against %.3f s", medianSeconds(sides[0]),
            medianSeconds(sides[1]));
}

void remux(const Options& o, const std::string& folder) {
    const std::string source = folder + "/remux-source.mp4";
    const std::string big = folder + "/remux-long.mp4";
    std::printf("\n== remux: the %d s 1080p source %d times over\n", o.seconds, o.remuxLoops);
    if (!makeSource(source, kWidth, kHeight, kFps, o.seconds) ||
        !shell("ffmpeg -nostdin -hide_banner -v error -y -stream_loop " +
               std::to_string(o.remuxLoops - 1) + " -i " + quote(source) + " -c copy " +
               quote(big))) {
        std::printf("cannot make the remux source\n");
        return;
    }
    std::printf("  %.1f MB\n", std::atof(commandOutput("stat -c %s " + quote(big)).c_str()) / 1e6);
    const std::vector<TaskSpec> task = {{big, folder + "/remux-converter.mp4", false}};
    std::vector<Side> sides = {
        {"converter", [&] { return convertInChild(task, kCopyStreamsProfile, 0, 1); }, {}},
        {"ffmpeg+sync",
         [&] {
             return runCommand(
                 SpeedReferences::remuxCommand(big, folder + "/remux-ffmpeg.mp4"));
         },
         {}},
    };
    interleave(sides, o.remuxRounds);
    summary("remux: converter/(ffmpeg -c copy + sync)=%.3f (goal <= 1.0), cpu time %.3f",
            pairMedian(sides[0], sides[1]), pairMedian(sides[0], sides[1], false, true));
    summary("remux: medians %.3f against %.3f s", medianSeconds(sides[0]),
            medianSeconds(sides[1]));
}

void queue(const Options& o, const std::string& folder) {
    const std::string source = folder + "/queue-source.mp4";
    std::printf("\n== queue: 4 tasks at once against 1, default settings, %d s 1080p each\n",
                o.seconds);
    if (!makeSource(source, kWidth, kHeight, kFps, o.seconds)) {
        std::printf("cannot make the queue source\n");
        return;
    }
    std::vector<TaskSpec> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back({timelineFor(source, folder, 200 + i),
                        folder + "/queue" + std::to_string(i) + ".mp4", true});
    }
    const int cores = static_cast<int>(coreCount());
    std::vector<Side> sides = {
        {"one", [&] { return convertInChild({four.front()}, kMp4H264Profile, cores, 4); }, {}},
        {"four", [&] { return convertInChild(four, kMp4H264Profile, cores, 4); }, {}},
    };
    interleave(sides, 1);
    const Measure& one = sides[0].rounds.back();
    const Measure& all = sides[1].rounds.back();
    if (one.ok && all.ok) {
        summary("queue: throughput four at once / one = %.2f, peak memory %.0f MiB against %.0f "
                "MiB",
                4 * one.seconds / all.seconds, all.maxRssKb / 1024.0, one.maxRssKb / 1024.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--seconds") {
            o.seconds = std::max(1, std::atoi(value));
        } else if (key == "--rounds") {
            o.rounds = std::max(1, std::atoi(value));
        } else if (key == "--clip-rounds") {
            o.clipRounds = std::max(1, std::atoi(value));
        } else if (key == "--remux-rounds") {
            o.remuxRounds = std::max(1, std::atoi(value));
        } else if (key == "--ab") {
            o.ab = value;
        } else if (key == "--only") {
            o.only = value;
        } else if (key == "--nice") {
            o.nice = std::atoi(value);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", key.c_str());
            return 2;
        }
    }
    setNice(o.nice);
    const auto wanted = [&](const char* part) { return o.only.empty() || o.only == part; };
    const bool handbrake =
        wanted("speed") && o.ab.empty() && SpeedReferences::setupHandBrake();
    const std::string folder = makeFolder("convert-speed");
    if (folder.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("load average before: %s\ncores=%u nice=%d rounds=%d%s\n", loadAverage().c_str(),
                coreCount(), o.nice, o.rounds,
                handbrake || !wanted("speed") ? "" : " (no HandBrakeCLI: its figure is left out)");
    if (wanted("speed")) {
        speed(o, folder, "synthetic", false, handbrake);
        speed(o, folder, "filmed", true, handbrake);
    }
    if (wanted("fixed")) {
        fixedCost(o, folder);
    }
    if (wanted("remux")) {
        remux(o, folder);
    }
    if (wanted("queue")) {
        queue(o, folder);
    }
    removeFolder(folder);
    std::printf("\nload average after: %s\nfigures:\n", loadAverage().c_str());
    for (const std::string& line : g_summary) {
        std::printf("  %s\n", line.c_str());
    }
    return 0;
}
