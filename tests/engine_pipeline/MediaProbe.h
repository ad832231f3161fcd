// Test media made with the ffmpeg command line, and facts about media files
// read with ffprobe.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace MediaProbe {

// Runs a shell command; true when it exits with 0. Output goes to a log file
// beside nothing (discarded) unless the command fails.
bool run(const std::string& command);

// ffmpeg -y -v error <args>; true on success.
bool ffmpeg(const std::string& args);

// A testsrc2 + sine clip: seconds long, width x height at fps, H.264 (a key
// frame every second) and AAC in the container named by path's extension.
bool makeClip(const std::string& path, double seconds, int width, int height, int fps,
              const std::string& extraArgs = "");

struct StreamFacts {
    std::string type;   // "video", "audio", "subtitle"
    std::string codec;  // "h264", "aac", ...
    int width = 0;
    int height = 0;
    std::string frameRate;  // r_frame_rate, e.g. "25/1"
    double duration = 0;
    long frames = 0;  // counted by decoding, video only
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0;
    std::string profile;      // the codec's profile, e.g. "High", "Constrained Baseline"
    int level = 0;            // as the stream declares it (H.264: 31 for 3.1)
    std::string pixelFormat;  // e.g. "yuv420p"
    long bitRate = 0;         // bits per second as the container states it; 0 unknown
    std::string language;     // the stream's language tag, "" none
};

struct FileFacts {
    bool readable = false;
    std::string formatName;  // e.g. "matroska,webm"
    double duration = 0;
    std::vector<StreamFacts> streams;
    const StreamFacts* first(const std::string& type) const;
};

// ffprobe's view of path; countFrames decodes the video to count its frames.
FileFacts probe(const std::string& path, bool countFrames = false);

// Where a packet lies in its file, as ffprobe reads it.
struct PacketPlace {
    std::string type;  // "video", "audio", ...
    double time = 0;   // its timestamp, seconds
    long offset = 0;   // its first byte in the file
    long size = 0;
};
// Every packet of path in file order (those with no timestamp or place left out).
std::vector<PacketPlace> packets(const std::string& path);

// The names in folder (no "." or "..").
std::vector<std::string> listFolder(const std::string& folder);

long fileSize(const std::string& path);

}  // namespace MediaProbe
