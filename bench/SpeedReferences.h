// The references the converter's speed is measured against, each a command
// line with the settings of the installed "MP4 H.264 Video" profile (H.264
// by libx264 at its defaults: preset medium, constant rate factor 23; AAC
// 128 kbit/s, 44.1 kHz stereo; MP4 with the index at the front):
// - the encoder alone: libx264 on frames decoded beforehand into a raw file
//   in memory (tmpfs), nothing muxed (the limit a converter can approach);
// - the ffmpeg command line converting the same source;
// - HandBrake's command line with the closest settings (no filters, no
//   cropping, the source's frame timing);
// - a stream copy by the ffmpeg command line, then the output synced to the
//   disk as the converter syncs its own.
#pragma once

#include <string>

namespace SpeedReferences {

// Decodes the source's first picture stream into rawPath as raw yuv420p.
bool decodeRawFrames(const std::string& source, const std::string& rawPath);

// libx264 alone on the raw frames, output discarded.
std::string encoderAloneCommand(const std::string& rawPath, int width, int height, int fps);

std::string ffmpegCommand(const std::string& source, const std::string& output);

std::string handbrakeCommand(const std::string& source, const std::string& output);

std::string remuxCommand(const std::string& source, const std::string& output);

// Installs Debian's handbrake-cli when HandBrakeCLI is missing (the bench's
// own set-up, run as root); true when the command is there.
bool setupHandBrake();

// The bit rate of the file's first picture stream in kbit/s (0 unknown).
double videoKbps(const std::string& path);

// A folder in memory (tmpfs) for the raw frames, "" when there is none.
std::string memoryFolder(const char* prefix);

}  // namespace SpeedReferences
