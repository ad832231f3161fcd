// The texts of the Profile Settings editors read as profile values, with
// the limits the editors enforce, and the audio channel rules.
//
// Codes: 0 keeps the source's value ("original"), -1 is automatic ("auto");
// video bitrates 1, 2 and 3 are high, medium and low quality. The special
// values are recognised by their names (OptionNameTable) in English or in the
// current language. Stateless; GUI thread (the names are translated).
#pragma once

#include <QString>

#include "AVBased/profile.h"

namespace ProfileLimits {
constexpr int kMaxVideoDimension = AVBased::PROFILE_MAX_VIDEO_DIMENSION;
// kbit/s; the editor's warning names this range.
constexpr int kMaxVideoBitrate = AVBased::PROFILE_MAX_VIDEO_BITRATE;
constexpr double kMaxFrameRate = AVBased::PROFILE_MAX_FRAME_RATE;
constexpr int kMin3DDepth = 20;
constexpr int kMax3DDepth = 100;
}  // namespace ProfileLimits

// "<width>*<height>" (an "x" between the numbers is read as "*"), or the
// name of "original" (0 x 0) or "auto" (-1 x -1). A dimension below 0
// other than -1 becomes 0. False (outputs untouched) when a part is not a
// whole number, a dimension is above the limit, or the text has another
// shape.
bool parseVideoSizeText(const QString& text, int* width, int* height);

// A bitrate name ("auto", "original", the qualities) gives its code;
// otherwise a whole number of kbit/s from 0 to the limit. False otherwise.
bool parseVideoBitrateText(const QString& text, int* kbps);

// "auto" or "original" give their codes; otherwise a number of frames per
// second from 0 to the limit. False otherwise.
bool parseFrameRateText(const QString& text, double* fps);

// A channel name (Mono, Stereo, 5.1 or 7.1 Channels) gives its count; a
// whole number above 0 is taken as it is. False otherwise.
bool parseChannelsText(const QString& text, int* channels);

// Which channel rule channels and the audio codec (compared with case)
// break: 8 channels need "wmav3"; 6 channels need one of "aac", "ac3",
// "wmav3", "pcm_s16le", "Linear-PCM"; 1 channel refuses "wmav3".
enum class ChannelRule { Kept, EightNeedsWmav3, SixNeedsSurroundCodec, MonoRefusesWmav3 };
ChannelRule brokenChannelRule(int channels, const QString& codec);

// A default item of a size choice list: "W*H", "original" (0 x 0) or "auto"
// (-1 x -1). False for any other shape (the caller keeps its value).
bool defaultSizeValue(const QString& item, int* width, int* height);
// A default item of a frame-rate choice list: "original" 0, "auto" -1,
// otherwise the item as a number (0 when it is none).
double defaultFrameRateValue(const QString& item);

// The 3D picture (0 to 5) of a mode (1 red/blue, 2 red/green, 3 side by
// side, 4 top and bottom) and its full flag; -1 for any other mode.
int modePictureIndex(int mode, int full);
