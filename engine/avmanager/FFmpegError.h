// Texts for FFmpeg's negative error numbers.
#pragma once

#include <string>

namespace stelvor {

// av_strerror's text for err, e.g. "Invalid data found when processing input".
std::string ffmpegErrorText(int err);

}  // namespace stelvor
