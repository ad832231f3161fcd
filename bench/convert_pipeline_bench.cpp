// Transcoding speed of the converter's pipeline against the ffmpeg command
// line with identical encoder settings on the same input, in the same run.
//
//   convert_pipeline_bench [--seconds N] [--rounds N] [--preset P] [--bitrate K]
//                          [--nice N]
//
// Generates a 1080p H.264/AAC source, converts it to H.264/AAC MP4 with
// libx264 (preset, bit rate) and aac through the pipeline and through ffmpeg,
// each in a child process so that time, CPU time and peak memory (max RSS from
// wait4) are measured the same way. Prints each round, the best of each side,
// and last "ratio=<our fps / ffmpeg fps>" (median over the rounds). Figures
// only; never fails on a time. On a shared machine other load moves the
// figures; --nice (negative needs root) raises both sides alike above it, and
// the load average is printed with the results.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "EngineLog.h"
#include "Pipeline.h"

using namespace kovrane;
using namespace BenchKit;

namespace {

struct Options {
    int seconds = 20;
    int fps = 25;
    int rounds = 3;
    std::string preset = "medium";
    int bitrateKbps = 4000;
    int audioKbps = 128;
    int nice = 0;
};

Measure runFfmpeg(const std::string& input, const std::string& output, const Options& o) {
    return runCommand(ffmpegCommand(input,
                                    "-map 0:v:0 -map 0:a:0 -c:v libx264 -preset " + o.preset +
                                        " -b:v " + std::to_string(o.bitrateKbps) +
                                        "k -c:a aac -b:a " + std::to_string(o.audioKbps) +
                                        "k -movflags +faststart",
                                    output));
}

Measure runPipeline(const std::string& input, const std::string& output, const Options& o) {
    return inChild([&] {
        routeFfmpegLog();
        ConvertJob job;
        job.inputPath = input;
        job.outputPath = output;
        job.video.encoder = "libx264";
        job.video.bitRate = o.bitrateKbps * 1000LL;
        job.video.options = {{"preset", o.preset}};
        job.audio.encoder = "aac";
        job.audio.bitRate = o.audioKbps * 1000LL;
        job.threadBudget = 0;  // every core, as the command line uses
        Pipeline pipeline(job);
        if (!pipeline.run()) {
            std::fprintf(stderr, "pipeline failed: %s\n", pipeline.failureReason().c_str());
            return false;
        }
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--seconds") {
            o.seconds = std::atoi(value);
        } else if (key == "--rounds") {
            o.rounds = std::atoi(value);
        } else if (key == "--preset") {
            o.preset = value;
        } else if (key == "--bitrate") {
            o.bitrateKbps = std::atoi(value);
        } else if (key == "--nice") {
            o.nice = std::atoi(value);
        }
    }
    setNice(o.nice);
    const std::string folder = makeFolder("convert-bench");
    if (folder.empty()) {
        std::fprintf(stderr, "%s\n", workFolderFailure().c_str());
        return 1;
    }
    const std::string source = folder + "/source_1080p.mp4";
    const int frames = o.seconds * o.fps;
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf(
        "cores=%u nice=%d source=1920x1080 %d fps %d s (%d frames) preset=%s video=%dk audio=%dk\n",
        coreCount(), o.nice, o.fps, o.seconds, frames, o.preset.c_str(), o.bitrateKbps,
        o.audioKbps);
    std::fflush(stdout);
    if (!makeSource(source, 1920, 1080, o.fps, o.seconds)) {
        std::fprintf(stderr, "cannot make the source\n");
        return 1;
    }

    const Comparison speed = compareRounds(
        o.rounds, frames, "pipeline", [&] { return runFfmpeg(source, folder + "/ffmpeg.mp4", o); },
        [&] { return runPipeline(source, folder + "/pipeline.mp4", o); });
    removeFolder(folder);
    if (speed.ratios.empty()) {
        std::printf("ratio=n/a (a conversion failed)\n");
        return 1;
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::printf("best: ffmpeg_fps=%.2f pipeline_fps=%.2f best_ratio=%.3f\n",
                frames / speed.bestFfmpeg.seconds, frames / speed.bestOurs.seconds,
                speed.bestFfmpeg.seconds / speed.bestOurs.seconds);
    std::printf("peak memory: ffmpeg_max_rss_kib=%ld pipeline_max_rss_kib=%ld rss_ratio=%.3f\n",
                speed.bestFfmpeg.maxRssKb, speed.bestOurs.maxRssKb,
                double(speed.bestOurs.maxRssKb) / double(speed.bestFfmpeg.maxRssKb));
    // Each round pairs two runs made back to back; the median of their ratios
    // is the figure least moved by other load on the machine.
    std::printf("ratio=%.3f\n", median(speed.ratios));
    return 0;
}
