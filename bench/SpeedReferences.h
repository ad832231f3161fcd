// The sides a conversion's speed is measured with, each a command line run
// as a whole process, at the settings of the installed "MP4 H.264 Video"
// profile (H.264 by libx264 at its defaults: preset medium, constant rate
// factor 23; AAC 128 kbit/s, 44.1 kHz stereo; MP4 with the index at the
// front):
// - the converter: convert_bench (beside this program) converting through
//   libkovrane.so as the program does (the profile fitted to the source as
//   the program fits it), process start and all;
// - the encoder alone: libx264 on frames decoded beforehand into a raw file
//   in memory (tmpfs), its picture stream written to an MP4 file (the limit
//   a converter can approach);
// - the ffmpeg command line converting the same source;
// - HandBrake's command line with the closest settings (no filters, no
//   cropping, the source's frame timing);
// - a stream copy by the ffmpeg command line, then the output synced to the
//   disk as the converter syncs its own.
// And the pieces of the work on their own (decoding, sound), to show where
// a converter's time goes.
#pragma once

#include <string>
#include <vector>

namespace SpeedReferences {

// The converter converting inputs into folder with the profile, atOnce
// tasks at once; output "<folder>/<input's name>.mp4" (a name taken, on the
// disk or by an earlier input, gets "(n)" as convert_bench gives it).
std::string converterCommand(const std::vector<std::string>& inputs, const std::string& folder,
                             int profile, int atOnce);

// Decodes the source's first picture stream into rawPath as raw yuv420p.
bool decodeRawFrames(const std::string& source, const std::string& rawPath);

// libx264 alone on the raw frames (fps as "num/den"), into output.
std::string encoderAloneCommand(const std::string& rawPath, int width, int height,
                                const std::string& fps, const std::string& output);

std::string ffmpegCommand(const std::string& source, const std::string& output);

// commands run side by side, the whole ending with the last of them.
std::string sideBySide(const std::vector<std::string>& commands);

std::string handbrakeCommand(const std::string& source, const std::string& output);

std::string remuxCommand(const std::string& source, const std::string& output);

// The picture stream decoded on one thread and the sound decoded, resampled
// and encoded as the profile asks, each with nothing else.
std::string decodeAloneCommand(const std::string& source);
std::string soundAloneCommand(const std::string& source);

// True when HandBrakeCLI is installed (Debian's handbrake-cli).
bool hasHandBrake();

// The bytes of the file's first picture stream (the sum of its packets; 0
// unknown) and its bit rate in kbit/s.
long long videoBytes(const std::string& path);
double videoKbps(const std::string& path);

// A folder in memory (tmpfs) for the raw frames, "" when there is none.
std::string memoryFolder(const char* prefix);

}  // namespace SpeedReferences
