// Sources as the tools users have write them, made at test time, and the
// same files as users get them when something went wrong: cut short (a
// download or copy that did not finish), damaged in the middle (a failing
// disk: bytes zeroed or inverted) or still being written (a recording
// under way).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace DamagedSources {

// Makes a source at path (its helper files in a folder of its own); false
// when it cannot.
using Make = std::function<bool(const std::string& path)>;

// A writer's source: a file name whose extension names the container, and
// how to make it.
struct Writer {
    std::string name;
    Make make;
};

// Pictures of a test pattern at 25 a second, H.264 with B pictures where
// the container takes it, and a tone, as each writer writes them: the
// ffmpeg command line (Matroska, MP4 with its index at the front and
// fragmented, AVI remuxed from MP4 with MP3 sound, MPEG-TS, Ogg with Theora
// and Vorbis), mkvmerge (pictures, sound and a SubRip subtitle; pictures
// and two sound tracks) and a DVD's VOB (MPEG-2 and AC-3, by dvdauthor).
// seconds long each.
std::vector<Writer> writers(double seconds);

// A DVD folder (holding VIDEO_TS) of one title of seconds made by
// dvdauthor, NTSC MPEG-2 with B pictures and AC-3 sound.
bool dvdFolder(const std::string& folder, double seconds);

// The folder holding the source of each of writers(seconds), named as its
// writer, and "disc", the DVD folder its VOB comes from: made once for
// every test process of a run (in TestSupport::sharedMediaFolder, under a
// name its recipe tells); "" when one cannot be made (*failed names it).
std::string madeOnce(double seconds, std::string* failed);

// Copies the file at from to to, cut to share of its bytes (0.7: 70 %). A
// cut that would fall between two of the units a transport stream (188
// bytes) or a DVD's program stream (2048 bytes) is made of, where nothing
// in the bytes tells a file cut, falls a byte earlier.
bool cutTo(const std::string& from, const std::string& to, double share);
// Copies the Matroska file at from to to, cut halfway into its last cluster.
bool cutInsideLastCluster(const std::string& from, const std::string& to);
// Sets bytes bytes in the middle of the file at path to zero.
bool zeroMiddle(const std::string& path, uint64_t bytes);
// Inverts every bit of share of the file's bytes (0.02: 2 %) in its middle.
bool flipMiddle(const std::string& path, double share);

// The ffmpeg command line writing seconds of pictures and a tone at path
// in real time (-re), as a recording under way, in the container path's
// extension names; killed when the object goes.
class Recording {
public:
    Recording(const std::string& path, double seconds);
    // Whether the file holds at least bytes within limitMs.
    bool holds(uint64_t bytes, int limitMs) const;

private:
    std::string path_;
    std::unique_ptr<TestSupport::ChildProcess> ffmpeg_;
};

}  // namespace DamagedSources
