#include "PictureShape.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace enginecommon {

int StreamTurn(const AVStream* stream) {
    if (stream == nullptr) {
        return 0;
    }
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) {
        return 0;
    }
    // The matrix turns counter-clockwise by this angle; the pictures are
    // turned back, clockwise.
    const double counterClockwise =
        av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise)) {
        return 0;
    }
    double theta = -std::round(counterClockwise);
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    for (int quarter : {0, 90, 180, 270, 360}) {
        if (std::fabs(theta - quarter) < 1.0) {
            return quarter % 360;
        }
    }
    return 0;
}

PictureShape StreamShape(const AVFormatContext* input, const AVStream* stream) {
    PictureShape shape;
    if (stream == nullptr) {
        return shape;
    }
    shape.turn = StreamTurn(stream);
    const AVCodecParameters* par = stream->codecpar;
    // The call reads both and changes neither.
    AVRational pixel = av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(input),
                                                    const_cast<AVStream*>(stream), nullptr);
    if (pixel.num <= 0 || pixel.den <= 0) {
        pixel = AVRational{0, 1};
    }
    const bool swap = TurnSwapsSize(shape.turn);
    shape.width = swap ? par->height : par->width;
    shape.height = swap ? par->width : par->height;
    shape.pixelAspect = TurnedPixelAspect(pixel, shape.turn);
    return shape;
}

std::string TurnFilter(int turn) {
    switch (turn) {
        case 90:
            return "transpose=clock";
        case 180:
            return "hflip,vflip";
        case 270:
            return "transpose=cclock";
        default:
            return "";
    }
}

AVRational TurnedPixelAspect(AVRational pixelAspect, int turn) {
    if (!TurnSwapsSize(turn) || pixelAspect.num <= 0 || pixelAspect.den <= 0) {
        return pixelAspect;
    }
    return AVRational{pixelAspect.den, pixelAspect.num};
}

}  // namespace enginecommon
