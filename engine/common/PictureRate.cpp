#include "PictureRate.h"

#include <cstring>

namespace enginecommon {

namespace {

// A measured rate at most this share of an AVI header's shows pictures
// fewer than its chunks.
constexpr double kFewerPictures = 2.0 / 3.0;

bool known(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

}  // namespace

AVRational pictureRate(const AVFormatContext* input, const AVStream* stream) {
    const AVRational declared = stream->avg_frame_rate;
    const AVRational measured = stream->r_frame_rate;
    if (!known(declared)) {
        return known(measured) ? measured : AVRational{0, 1};
    }
    const bool avi = input != nullptr && input->iformat != nullptr &&
                     std::strcmp(input->iformat->name, "avi") == 0;
    if (avi && known(measured) && av_q2d(measured) <= av_q2d(declared) * kFewerPictures) {
        return measured;
    }
    return declared;
}

}  // namespace enginecommon
