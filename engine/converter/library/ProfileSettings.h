// The pipeline settings that a profile's values ask for: the codec through
// the engine's codec-name table, sizes, frame rates, bit rates and quality
// codes. A codec this FFmpeg build cannot encode is a failure, never
// replaced by another.
#pragma once

#include <string>

#include "ConvertJob.h"
#include "ProfileSnapshot.h"

namespace kovrane {

// Video settings. width/height: pixels, 0 (original) or -1 (automatic, which
// without fitting keeps the source's). frameRate: frames per second, 0 or -1
// keep the source's. bitrate: kbit/s, or 1, 2, 3 for high, medium and low
// quality, 0 or -1 for the codec's usual quality. keepAspect: fit into the
// size and pad instead of stretching. Throws StageError: BadJob when codec
// is empty, EncoderMissing when no encoder exists for it.
VideoSettings videoSettings(const std::string& codec, int width, int height, double frameRate,
                            int bitrate, bool keepAspect);

// Holds video settings to what a device plays: the H.264 or HEVC encoder
// gets the profile and level, a 4:2:0 picture (all those profiles take), a
// bit rate no higher than the cap and, when it encodes at a quality, the
// cap as its peak rate. Other encoders only get the cap. Throws
// StageError(BadJob) for a profile or level the encoder does not know.
void applyDeviceLimits(VideoSettings& video, const DeviceLimits& limits);

// Audio settings. bitRate: bit/s, 0 for the encoder's default; sampleRate
// and channels 0 keep the source's. Throws as videoSettings.
AudioSettings audioSettings(const std::string& codec, int bitRate, int sampleRate, int channels);

// The frame rate of a number of frames per second as a fraction; the NTSC
// rates (23.976, 29.97, 59.94, ...) become their exact 1001 fractions.
// numerator 0 for a rate of 0 or less.
void frameRateFraction(double framesPerSecond, int& numerator, int& denominator);

}  // namespace kovrane
