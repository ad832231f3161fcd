/*
 * Turns an FFmpeg error number into text, falling back to the bare number when av_strerror fails.
 */
#include "FFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace stelvor {

std::string ffmpegErrorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(err, text, sizeof text) < 0) {
        return "FFmpeg error " + std::to_string(err);
    }
    return text;
}

}  // namespace stelvor
