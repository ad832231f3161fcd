#include "SpeedReferences.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "BenchKit.h"

using BenchKit::quote;
using BenchKit::shell;

namespace SpeedReferences {

bool decodeRawFrames(const std::string& source, const std::string& rawPath) {
    return shell("ffmpeg -nostdin -hide_banner -v error -y -i " + quote(source) +
                 " -map 0:v:0 -f rawvideo -pix_fmt yuv420p " + quote(rawPath));
}

std::string encoderAloneCommand(const std::string& rawPath, int width, int height, int fps) {
    return "ffmpeg -nostdin -hide_banner -v error -y -f rawvideo -pix_fmt yuv420p -video_size " +
           std::to_string(width) + "x" + std::to_string(height) +
           " -framerate " + std::to_string(fps) + " -i " + quote(rawPath) +
           " -c:v libx264 -f null -";
}

std::string ffmpegCommand(const std::string& source, const std::string& output) {
    return BenchKit::ffmpegCommand(source,
                                   "-map 0:v:0 -map 0:a:0 -c:v libx264 -c:a aac -b:a 128k "
                                   "-ar 44100 -ac 2 -movflags +faststart",
                                   output);
}

std::string handbrakeCommand(const std::string& source, const std::string& output) {
    return "HandBrakeCLI -i " + quote(source) + " -o " + quote(output) +
           " -f av_mp4 -O -e x264 --encoder-preset medium -q 23 --vfr --crop 0:0:0:0"
           " --no-deinterlace --no-decomb --no-detelecine --no-comb-detect --no-hqdn3d"
           " --no-nlmeans --no-deblock -a 1 -E av_aac -B 128 -R 44.1 -6 stereo"
           " >/dev/null 2>&1";
}

std::string remuxCommand(const std::string& source, const std::string& output) {
    return BenchKit::ffmpegCommand(source, "-map 0 -c copy -movflags +faststart", output) +
           " && sync " + quote(output);
}

bool setupHandBrake() {
    if (shell("command -v HandBrakeCLI >/dev/null 2>&1")) {
        return true;
    }
    std::printf("HandBrakeCLI is missing: installing handbrake-cli\n");
    std::fflush(stdout);
    shell("DEBIAN_FRONTEND=noninteractive apt-get install -y -qq handbrake-cli >/dev/null 2>&1 "
          "|| (apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get "
          "install -y -qq handbrake-cli >/dev/null 2>&1)");
    return shell("command -v HandBrakeCLI >/dev/null 2>&1");
}

double videoKbps(const std::string& path) {
    const std::string text = BenchKit::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 " +
        quote(path));
    return std::atof(text.c_str()) / 1000.0;
}

std::string memoryFolder(const char* prefix) {
    if (access("/dev/shm", W_OK) != 0) {
        return "";
    }
    std::string name = std::string("/dev/shm/") + prefix + "-XXXXXX";
    return mkdtemp(name.data()) ? name : std::string();
}

}  // namespace SpeedReferences
