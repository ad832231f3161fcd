// Looking inside converted media with the ffmpeg command line: the picture at
// a time, the loudness of a stretch of sound, and test clips of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestPicture.h"

namespace MediaSamples {

using Rgb = TestPicture::Rgb;
using Picture = TestPicture::Picture;

// The decoded picture shown at seconds; empty when it cannot be read.
Picture pictureAt(const std::string& path, double seconds);

// The root mean square of the sound (all channels mixed, full scale 1.0)
// from `from` to `to` seconds; -1 when it cannot be read.
double soundLevel(const std::string& path, double from, double to);

// The amplitude (full scale 1.0) of the sine at hz in sound track `track`
// of path from `from` to `to` seconds, measured on one channel or, for
// channel -1, on all channels mixed as the ffmpeg command line mixes them;
// -1 when it cannot be read. A Hann-windowed single-frequency transform
// over the stretch, resampled to 8 kHz: tones below 4 kHz only.
double toneLevel(const std::string& path, int track, int channel, double hz, double from,
                 double to);

// Clips made once per test run (removed at exit); "" when one cannot be made.
// 10 s, 1280x720, 25 fps, H.264 + AAC: slow enough to be caught mid-way.
const std::string& slowClip();
// 2 s, 320x240, 25 fps, black with a red square in the top-left corner and a
// 1 kHz tone, H.264 + AAC in MP4.
const std::string& markedClip();
// 2 s, 320x240, 25 fps, plain blue, H.264 at a high quality.
const std::string& blueClip();
// 64x64 opaque red, PNG.
const std::string& redPicture();
// 2 s, 320x240, 25 fps: the left half grey 96, the right half grey 160.
const std::string& edgeClip();
// 2 s, 320x240, 25 fps, H.264 at a high quality: red rises from 0 at the
// left to 255 at the right edge (x * 255 / 320), green from the top to the
// bottom (y * 255 / 240), blue 128: every pixel tells where it came from.
const std::string& gradientClip();
// "" when picture is gradientClip's picture cut by the margins left, top,
// right and bottom: its size, and its top-left and bottom-right corners
// showing the clip's pixels just inside those margins (within 4 pixels);
// else what differs.
std::string gradientCutProblem(const Picture& picture, int left, int top, int right, int bottom);
// 2 s, 320x240, 25 fps: rows alternately black and white, as the two fields
// of an interlaced picture of a moving scene look.
const std::string& stripedClip();
// 0.5 s of a 440 Hz tone, AAC in M4A: a short replacement sound.
const std::string& shortTone();
// 3 s, 320x240 video with two sound tracks: a 440 Hz mono tone, then an
// 880 Hz stereo tone, in Matroska.
const std::string& twoTrackClip();
// The share (0 to 1) of the sound's samples, all channels, at full scale
// (clipped); -1 when it cannot be read.
double fullScaleShare(const std::string& path);

// 3 s, 320x240 video with two mono sound tracks in Matroska: a 440 Hz tone
// from the start, and an 880 Hz tone that begins at 1 s.
const std::string& lateTrackClip();
// 2 s of sound only, Matroska with two loud stereo tracks (tones of 440 and
// 660 Hz at 0.8 of full scale), whose plain sum would clip.
const std::string& loudTwoTrackClip();
// 2 s, 320x240 MPEG-2 video with four mono PCM sound tracks of 300, 700,
// 1500 and 3100 Hz, in MXF as cameras write them (one track per channel).
const std::string& mxfFourTrackClip();
// 2 s of sound only, MPEG transport stream with three MP2 tracks of 440, 880
// and 1760 Hz whose ids (PIDs) are 257, 258 and 259.
const std::string& transportThreeTracks();

// 3 s of 320x240 H.264 at 25 fps in an MPEG transport stream, green rising
// with time (20 + 50 per second), one key picture at the start and
// reordered pictures; with a 440 Hz tone or without sound.
const std::string& risingTransportClip(bool sound);

}  // namespace MediaSamples
