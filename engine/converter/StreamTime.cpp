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

int64_t toTicks(double seconds, AVRational base) {
    return av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, base);
}

std::string secondsText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace kovrane
