/*
 * Builds the shell command lines of the converter and of the tools it is measured against, and
 * answers a few questions about files and the machine. The functions ending in Command, and
 * sideBySide, only return text for the caller to run; decodeRawFrames, hasHandBrake, videoBytes
 * and videoKbps start their processes themselves. encoderAloneCommand reads the file
 * decodeRawFrames wrote, so the decoding has to come first. Paths pass through quote before they
 * join a command, while other text, such as fps, goes in as given.
 */
#include "SpeedReferences.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "BenchKit.h"
#include "ConvertTasks.h"

using BenchKit::quote;
using BenchKit::shell;

namespace SpeedReferences {

namespace {

// The profile's sound: AAC 128 kbit/s, 44.1 kHz, stereo.
constexpr const char* kSoundArgs = "-c:a aac -b:a 128k -ar 44100 -ac 2";

}  // namespace

std::string converterCommand(const std::vector<std::string>& inputs, const std::string& folder,
                             int profile, int atOnce) {
    std::string command = quote(ConvertTasks::programFolder() + "/convert_bench") + " --profile " +
                          std::to_string(profile) + " --out " + quote(folder) + " --at-once " +
                          std::to_string(atOnce);
    for (const std::string& input : inputs) {
        command += " " + quote(input);
    }
    // Only standard output is dropped; what the converter says on standard error still comes
    // through.
    return command + " >/dev/null";
}

bool decodeRawFrames(const std::string& source, const std::string& rawPath) {
    return shell("ffmpeg -nostdin -hide_banner -v error -y -i " + quote(source) +
                 " -map 0:v:0 -f rawvideo -pix_fmt yuv420p " + quote(rawPath));
}

std::string encoderAloneCommand(const std::string& rawPath, int width, int height,
                                const std::string& fps, const std::string& output) {
    // Raw video has no header, so size, rate and pixel format stand before -i and must match what
    // decodeRawFrames wrote. At 1920x1080, yuv420p takes 1920 * 1080 * 3 / 2 = 3110400 bytes a
    // frame; another size would cut the frames at the wrong places.
    return "ffmpeg -nostdin -hide_banner -v error -y -f rawvideo -pix_fmt yuv420p -video_size " +
           std::to_string(width) + "x" + std::to_string(height) + " -framerate " + fps + " -i " +
           quote(rawPath) + " -c:v libx264 " + quote(output);
}

std::string ffmpegCommand(const std::string& source, const std::string& output) {
    return BenchKit::ffmpegCommand(
        source,
        std::string("-map 0:v:0 -map 0:a:0 -c:v libx264 ") + kSoundArgs + " -movflags +faststart",
        output);
}

std::string sideBySide(const std::vector<std::string>& commands) {
    std::string all;
    for (const std::string& command : commands) {
        // "a" and "b" become "a & b & wait". The & binds looser than &&, so a command such as
        // remuxCommand's goes to the background whole, its sync still after its copy.
        all += command + " & ";
    }
    return all + "wait";
}

std::string handbrakeCommand(const std::string& source, const std::string& output) {
    return "HandBrakeCLI -i " + quote(source) + " -o " + quote(output) +
           " -f av_mp4 -O -e x264 --encoder-preset medium -q 23 --vfr --crop 0:0:0:0"
           " --no-deinterlace --no-decomb --no-detelecine --no-comb-detect --no-hqdn3d"
           " --no-nlmeans --no-deblock -a 1 -E av_aac -B 128 -R 44.1 -6 stereo"
           " >/dev/null 2>&1";
}

std::string remuxCommand(const std::string& source, const std::string& output) {
    // The sync runs only after a copy that succeeded, and its time counts as part of the
    // command's.
    return BenchKit::ffmpegCommand(source, "-map 0 -c copy -movflags +faststart", output) +
           " && sync " + quote(output);
}

std::string decodeAloneCommand(const std::string& source) {
    // Placed before -i, -threads 1 limits the decoder; the null output drops the frames.
    return "ffmpeg -nostdin -hide_banner -v error -threads 1 -i " + quote(source) +
           " -map 0:v:0 -f null -";
}

std::string soundAloneCommand(const std::string& source) {
    return "ffmpeg -nostdin -hide_banner -v error -i " + quote(source) + " -map 0:a:0 " +
           kSoundArgs + " -f null -";
}

bool hasHandBrake() {
    return shell("command -v HandBrakeCLI >/dev/null 2>&1");
}

long long videoBytes(const std::string& path) {
    std::istringstream sizes(BenchKit::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 " +
        quote(path)));
    long long total = 0;
    long long size = 0;
    // ffprobe prints one packet size a line, so "1200" and "800" give 2000; no output leaves the
    // total at 0.
    while (sizes >> size) {
        total += size;
    }
    return total;
}

double videoKbps(const std::string& path) {
    const std::string text = BenchKit::commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 " +
        quote(path));
    // This is the rate the file states, not one worked out from its packets: "4500000" gives 4500,
    // and text that is no number gives 0.
    return std::atof(text.c_str()) / 1000.0;
}

std::string memoryFolder(const char* prefix) {
    if (access("/dev/shm", W_OK) != 0) {
        return "";
    }
    return BenchKit::makeFolderIn("/dev/shm", prefix);
}

}  // namespace SpeedReferences
