#include "PictureShape.h"

#include <climits>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace enginecommon {

namespace {

int32_t negated(int32_t value) {
    return value == INT32_MIN ? INT32_MAX : -value;
}

// The flip and turn of a display matrix (9 values, as
// AV_PKT_DATA_DISPLAYMATRIX holds them).
PictureTurn matrixTurn(const int32_t matrix[9]) {
    PictureTurn turn;
    // The matrix's upper left corner [a b; c d] takes a stored point (p, q)
    // to the shown one (a p + c q, b p + d q). With a negative determinant
    // it mirrors: it is then a mirror left to right (its first row negated)
    // followed by a rotation, which the rest reads.
    int32_t rotation[9];
    for (int i = 0; i < 9; ++i) {
        rotation[i] = matrix[i];
    }
    if (double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3] < 0) {
        turn.mirror = true;
        rotation[0] = negated(matrix[0]);
        rotation[1] = negated(matrix[1]);
    }
    // The rotation turns counter-clockwise by this angle; the pictures are
    // turned back, clockwise.
    const double counterClockwise = av_display_rotation_get(rotation);
    if (std::isnan(counterClockwise)) {
        return turn;
    }
    double theta = -std::round(counterClockwise);
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    for (int quarter : {0, 90, 180, 270, 360}) {
        if (std::fabs(theta - quarter) < 1.0) {
            turn.degrees = quarter % 360;
            break;
        }
    }
    return turn;
}

}  // namespace

PictureTurn StreamTurn(const AVStream* stream) {
    if (stream == nullptr) {
        return {};
    }
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) {
        return {};
    }
    return matrixTurn(reinterpret_cast<const int32_t*>(matrix));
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
    const bool swap = shape.turn.swapsSize();
    shape.width = swap ? par->height : par->width;
    shape.height = swap ? par->width : par->height;
    shape.pixelAspect = TurnedPixelAspect(pixel, shape.turn);
    return shape;
}

std::string TurnFilter(const PictureTurn& turn) {
    // A mirror followed by a quarter turn is a transpose about one of the
    // diagonals, by a half turn a flip upside down.
    switch (turn.degrees) {
        case 0:
            return turn.mirror ? "hflip" : "";
        case 90:
            return turn.mirror ? "transpose=clock_flip" : "transpose=clock";
        case 180:
            return turn.mirror ? "vflip" : "hflip,vflip";
        case 270:
            return turn.mirror ? "transpose=cclock_flip" : "transpose=cclock";
        default:
            return "";
    }
}

AVRational TurnedPixelAspect(AVRational pixelAspect, const PictureTurn& turn) {
    if (!turn.swapsSize() || pixelAspect.num <= 0 || pixelAspect.den <= 0) {
        return pixelAspect;
    }
    return AVRational{pixelAspect.den, pixelAspect.num};
}

}  // namespace enginecommon
