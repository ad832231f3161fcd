// Sources whose streams end apart, by design or because data are missing,
// made at test time with the ffmpeg command line (or, for WAV, by hand):
// the media of the checks of what a source owes, shared by the converter's
// suite and the main window's. Each writes the file at path (its helper
// files in a folder of its own, gone when it returns); false when it cannot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LengthFixtures {

// Runs the ffmpeg command line with args (quiet, answering no question);
// true when it succeeded.
bool ffmpeg(const std::string& args);

// path quoted for the shell.
std::string quoted(const std::string& path);
// value as a command line takes it ("2.5", "0.3").
std::string text(double value);

// What ffprobe tells of the file at path for args ("-select_streams v:0
// -show_entries packet=pos"): its values, the entries of one section
// comma-separated on a line of their own, the lines that hold something.
std::vector<std::string> probe(const std::string& path, const std::string& args);

// The Matroska file at from, the DURATION tag of its stream `stream`
// (ffprobe's "v:0", "a:0") made to say seconds, written at path; false when
// that tag's text is not in the file once, or seconds do not fit it.
bool retag(const std::string& from, const std::string& stream, double seconds,
           const std::string& path);

// A slideshow in Matroska: three 160x120 pictures shown at 0, 2 and 5 s, the
// last for 0.06 s (the picture track's DURATION tag says about 5.1 s), over
// 15 s of a 440 Hz tone, written as ffmpeg's concat demuxer and -vsync vfr
// write one (libavformat gives the picture stream the file's 15 s).
bool slideshow(const std::string& path);

// 8 s of pictures and sound in Matroska with a SubRip subtitle whose last
// cue lasts to 10 s; tagged: with the tracks' DURATION tags, else written
// to a pipe, as a file that states no length per track.
bool subtitlePastTheEnd(const std::string& path, bool tagged);

// 4 s of 160x120 pictures at 10 a second before 6 s of sound, in the
// container path's extension names ("mp4", "mov", "mkv", "webm", "avi",
// "wmv" with WMV2 and WMA2, "flv", "ts", "mpg"), as that container's usual
// codecs.
bool picturesFirst(const std::string& path);

// A WAV of mono 16-bit sound at 8 kHz (16000 bytes a second, twice its
// sample rate) whose header, written byte by byte, declares declaredBytes
// of data (and a RIFF size to match), followed by seconds of a 440 Hz tone.
bool wav(const std::string& path, double seconds, uint32_t declaredBytes);

// Matroska of 160x120 pictures at 5 a second for pictureSeconds and AAC
// sound for soundSeconds, the picture track's DURATION tag then made to say
// declaredSeconds (whole seconds, under ten minutes), as a file that lost
// its last pictures still says.
bool picturesShortOfTheirTag(const std::string& path, int pictureSeconds, int soundSeconds,
                             int declaredSeconds);

// A short file cut at its end, of the kind path's extension names, still
// stating its whole length: a 3 s MP4 (320x240 H.264 at 25 a second, a key
// picture every second, its index at the front, with AAC sound) or
// Matroska file of the same cut to half its bytes; a 3 s AVI (MPEG-4
// pictures, MP3 sound) cut to 80 % of its bytes, its index at the end lost
// and its stream headers counting every frame; a 3 s WAV cut in half, its
// data chunk's size stating all of it; a 3 s WMV (WMV2, WMA2) cut in half,
// its file properties stating the play duration. False for another
// extension.
bool cutAtTheEnd(const std::string& path);

// The header of a WMV (its header object and the data object's own 50-byte
// header) followed by 20000 bytes that are no ASF packets; *dataStart the
// byte they begin at.
bool wmvHeaderOverNoise(const std::string& path, int64_t* dataStart);

}  // namespace LengthFixtures
