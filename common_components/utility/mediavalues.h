// Numeric and text helpers for media values: frame rates held as a 64-bit
// rational, aspect ratios, 16-bit PCM volume, the classes of output-profile
// IDs, the MXF audio track mask, the font tag of text watermarks and two
// adjustments of an output profile's video bit rate.
//
// Stateless free functions; any thread. Only makeFontHtml throws
// (CBaseException ERR_NO_MEMORY when its buffer cannot be allocated).
#pragma once

#include <string>

#include <QString>
#include <QtGlobal>

namespace AVBased {
class IProfile;
}

// The numerator (high 32 bits) and denominator (low 32 bits) of a frame rate.
unsigned int rationalNum(quint64 rate);
unsigned int rationalDen(quint64 rate);
// True when rate is not null, its denominator is not 0 and
// 1 <= numerator / denominator < 121.
bool isFrameRateValid(const quint64* rate);

// The audio stream value of an MXF source with trackCount tracks: 256 with
// one bit per track above it; 256 for no tracks.
int mxfAudioTrackMask(int trackCount);

// The class of an output profile ID (3: devices whose cards hold at most
// 4 GB per file). False, with *profileClass untouched, for IDs without one.
bool classifyConverterError(int profileId, int* profileClass);

// text split at separator into exactly two numbers: *first / *second, both
// outputs written. Any other number of parts gives 0 and leaves them alone.
double parseRatio(QString text, QString separator, double* first, double* second);

// "16:9" style reduced ratio and width / height with decimals places. Nothing
// is written when width or height is below 1; a null output is skipped.
void reduceAspectRatio(int width, int height, int decimals, QString* ratioText,
                       QString* decimalText);

// Whether ratioText is one of the standard ratios (a whole entry, compared
// without regard to case). decimalText becomes "1:x.xx" below 1, else gets
// ":1" appended; a ratio of 8:5 is renamed 16:10.
bool isStandardAspectRatio(QString& decimalText, QString& ratioText);

// Scales byteCount / 2 16-bit samples in place by volumePercent, clipping to
// the 16-bit range. Null samples, a count of 0 or 100 % change nothing.
void scalePcmVolume(short* samples, unsigned int byteCount, unsigned int volumePercent);

// text with & < > " and ' written as character references, so that it
// stays text inside an HTML tag or attribute value.
std::string escapeHtml(const std::string& text);

// The font tag of a text watermark:
// <font size=".." color="#AARRGGBB" face=".." fontstyle="..">text</font>,
// the style built of "italic ", "bold ", "underline " and "strikeline".
// face and text are HTML-escaped (& < > " '), so the tag stays well formed
// whatever the user typed; readers of the tag unescape them.
std::string makeFontHtml(int size, int alpha, int red, int green, int blue, const std::string& face,
                         bool italic, bool bold, bool underline, bool strikeline,
                         const std::string& text);

// Sets the profile's video bit rate to kilobitsPerSecond when it reads 0.
// Nothing for a null profile or a profile without video.
void setVideoBitrateIfUnset(AVBased::IProfile* profile, int kilobitsPerSecond);
// Caps the video bit rate at 2400 kbit/s when it is above 200 and the size
// is not automatic (-1). Nothing for a null profile or one without video.
void limitIPodVideoBitrate(AVBased::IProfile* profile);
