/*
 * Turns stream ticks into seconds and back, measures how far a time lies off a picture grid, and
 * writes seconds as text. The functions keep no state, so threads may call them freely. The text
 * with tenths builds on the plain clock text, which treats negative, infinite and NaN times as
 * zero.
 */
#include "StreamTime.h"

#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace kovrane {

double seconds(int64_t value, AVRational base) {
    return value * av_q2d(base);
}

double secondsOrZero(int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE ? 0.0 : value * av_q2d(base);
}

int64_t toTicks(double seconds, AVRational base) {
    // Rounded twice, to microseconds and then to ticks: 0.04 s becomes 40000 and, in base 1/90000,
    // 3600.
    return av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, base);
}

double offFrameGrid(double t, AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0) {
        return 0;
    }
    const double step = double(rate.den) / rate.num;
    // At 25 pictures a second the step is 0.04, so 0.09 is nearest to 0.08 and gives 0.01.
    return t - std::round(t / step) * step;
}

std::string secondsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::pair<std::string, std::string> secondsApartText(double value, double other) {
    const auto text = [](double seconds, int decimals) {
        char out[48];
        std::snprintf(out, sizeof out, "%.*f", decimals, seconds);
        return std::string(out);
    };
    int decimals = 2;
    // Equal values stop at six decimals, still alike.
    while (decimals < 6 && text(value, decimals) == text(other, decimals)) {
        ++decimals;
    }
    return {text(value, decimals), text(other, decimals)};
}

std::string clockText(double seconds) {
    const long long whole =
        std::isfinite(seconds) && seconds > 0 ? std::llround(std::floor(seconds)) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

std::string clockTenthsText(double seconds, bool up) {
    // Within a microsecond of a tenth is that tenth (times summed from
    // timestamps miss it by rounding).
    const double tenths = std::isfinite(seconds) && seconds > 0 ? seconds * 10 : 0;
    // 83.45 s is 834.5 tenths: 834 (".4") cut, 835 (".5") raised.
    const long long whole = std::llround(up ? std::ceil(tenths - 1e-5) : std::floor(tenths + 1e-5));
    char text[8];
    std::snprintf(text, sizeof text, ".%lld", whole % 10);
    return clockText(whole / 10) + text;
}

}  // namespace kovrane
