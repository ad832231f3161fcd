// Stream timestamps and seconds: the conversions every stage makes, and
// seconds as the failure reasons write them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/rational.h>
}

namespace kovrane {

// value ticks of base in seconds.
double seconds(int64_t value, AVRational base);

// The same, 0 for AV_NOPTS_VALUE (a time or length not known).
double secondsOrZero(int64_t value, AVRational base);

// seconds in ticks of base, rounded to the microsecond first.
int64_t toTicks(double seconds, AVRational base);

// How far t (seconds) lies from the nearest time of the grid of pictures
// at rate that begins at 0: positive past it, negative before it; 0 when
// rate is no rate (not positive).
double offFrameGrid(double t, AVRational rate);

// Two decimals ("12.50").
std::string secondsText(double value);

// value and other as secondsText writes them, with as many more decimals
// (up to six) as it takes to tell them apart: "1.9998" and "2.0000".
std::pair<std::string, std::string> secondsApartText(double value, double other);

// Hours, minutes and whole seconds ("00:01:23"), as a player shows a time.
std::string clockText(double seconds);

// The same with tenths of a second ("00:01:23.4"), cut to the tenth, or
// raised to it with up: the end of a stretch written with up and its start
// without, a short stretch never reads as a moment.
std::string clockTenthsText(double seconds, bool up = false);

}  // namespace kovrane
