// Texts of the per-stream output settings turned into the numbers of a
// stream description: frame rates as the media libraries' 64-bit rational,
// bitrate texts with their quality codes, and "<width>*<height>" sizes.
//
// Stateless free functions; any thread; nothing throws.
#pragma once

#include <string>

#include <QtGlobal>

namespace AVBased {
struct StreamInfo;
}

// fps as a rational: numerator in the high 32 bits, denominator in the low
// ones. Rates within 0.1 of 0 give 0; 23 < fps < 24, 29 < fps < 30 and
// 59 < fps < 60 give the NTSC rates 24000/1001, 30000/1001 and 60000/1001;
// a whole rate n gives n x 1001 / 1001; any other rate its value to a
// thousandth over 1000 (12.5 gives 12500/1000), so no fraction is lost.
// Rates that do not fit (negative, above a million) give 0.
quint64 frameRateToRational(double fps);

// A bitrate text of the per-stream settings: exactly "0" to "3" are the
// profile's codes and stay as they are; any other text is kbit/s and gives
// its leading decimal integer x 1000 bit/s (0 when it has none).
int parseBitrateText(const std::string& text);

// Makes stream's codec text a copy of text (the record owns it and frees
// it with its other texts); the text it held before is freed once the copy
// is made, so text may be that very codec. Null stream: nothing. Throws
// std::bad_alloc when memory runs out, leaving the record as it was.
void setCodecFromText(const std::string& text, AVBased::StreamInfo* stream);

// Splits text at every "*" into its non-empty pieces and writes the first
// as stream's width and the second as its height, each read as a decimal
// integer (0 when unreadable or missing; 0 tells the converter to keep the
// profile's value for that side). Null stream: nothing.
void parseSizeString(const std::string& text, AVBased::StreamInfo* stream);
