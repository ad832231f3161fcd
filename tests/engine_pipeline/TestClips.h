// Source clips shared by the pipeline tests, made once per test run with the
// ffmpeg command line in a temporary folder. Each function answers "" when
// the clip cannot be made.
#pragma once

#include <string>

namespace TestClips {

// 3 s, 320x240, 25 fps, H.264 (a key frame every second) + AAC stereo, MP4.
const std::string& clip();
// 8 s, 640x360, 25 fps, the same codecs: long enough to pause or cancel.
const std::string& longClip();
// The 3 s clip as MPEG-TS with garbage written into a few video transport
// packets past its first third; its end is intact.
const std::string& damagedClip();
// The 3 s clip cut to half its bytes: an MP4 with its index at the front, and
// a Matroska file; both still declare the full duration.
const std::string& truncatedMp4();
const std::string& truncatedMkv();

// The 3 s clip in Matroska with a SubRip subtitle stream of two lines.
const std::string& subtitledClip();

// A WebM of one 8x8 VP8 picture that declares a duration of 1.0 s: its one
// block carries no duration and the track no default frame duration, as
// still-picture WebM files of other muxers are written.
const std::string& stillWebm();

}  // namespace TestClips
