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
// and the figures are medians of the rounds' ratios, printed with the lowest
// and highest round (on a busy machine one side's time can double between
// rounds) and the same ratio of processor time (what a side's work costs
// whatever else runs). Figures only; nothing here fails on a time.
#include <algorithm>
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

// The rounds both finished, a's time over b's (or, with difference, a's
// less b's): their median, lowest and highest; zeros when none did. cpu:
// processor time instead of wall time.
struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread pairSpread(const Side& a, const Side& b, bool difference = false, bool cpu = false) {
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
    if (values.empty()) {
        return {};
    }
    const auto range = std::minmax_element(values.begin(), values.end());
    return {median(values), *range.first, *range.second};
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

void summary(const std::string& text) {
    g_summary.push_back(text);
    std::printf("%s\n", text.c_str());
}

void summary(const char* format, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    summary(std::string(text));
}

// One line comparing a with b: the median of the rounds' wall-time figures,
// their range (how noisy the machine was) and the median of the processor
// time figures.
void compare(const std::string& what, const char* goal, const Side& a, const Side& b,
             bool difference = false) {
    const Spread wall = pairSpread(a, b, difference);
    const Spread cpu = pairSpread(a, b, difference, true);
    const char* number = difference ? "%+.3f s" : "%.3f";
    const auto text = [number](double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, number, value);
        return std::string(buffer);
    };
    summary(what + "=" + text(wall.median) + " (goal " + goal + "; rounds " + text(wall.low) +
            " to " + text(wall.high) + "), cpu time " + text(cpu.median));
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
             return runCommand(SpeedReferences::encoderAloneCommand(raw, kWidth, kHeight, kFps));
         },
         {}},
        {"ffmpeg",
         [&] { return runCommand(SpeedReferences::ffmpegCommand(source, folder + "/ffmpeg.mp4")); },
         {}},
    };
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
    compare(label + "converter/encoder-alone", "<= 1.05", sides[0], sides[1]);
    compare(label + "converter/ffmpeg", "<= 0.9", sides[0], sides[2]);
    if (handbrake) {
        const double ours = SpeedReferences::videoKbps(folder + "/converter.mp4");
        const double theirs = SpeedReferences::videoKbps(folder + "/handbrake.mp4");
        compare(label + "converter/handbrake", "<= 0.85", sides[0], sides.back());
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
             return runCommand(SpeedReferences::ffmpegCommand(clip, folder + "/clip-ffmpeg.mp4"));
         },
         {}},
    };
    interleave(sides, o.clipRounds);
    compare("fixed cost: converter-ffmpeg", "<= +0.03 s", sides[0], sides[1], true);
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
             return runCommand(SpeedReferences::remuxCommand(big, folder + "/remux-ffmpeg.mp4"));
         },
         {}},
    };
    interleave(sides, o.remuxRounds);
    compare("remux: converter/(ffmpeg -c copy + sync)", "<= 1.0", sides[0], sides[1]);
    summary("remux: medians %.3f against %.3f s", medianSeconds(sides[0]), medianSeconds(sides[1]));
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
        summary(
            "queue: throughput four at once / one = %.2f, peak memory %.0f MiB against %.0f "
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
    const bool handbrake = wanted("speed") && SpeedReferences::setupHandBrake();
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
