/*
 * Marks a non-empty path as FFmpeg's file protocol by plain concatenation, without escaping.
 */
#include "FileUrl.h"

namespace enginecommon {

std::string FileUrl(const std::string& path) {
    return path.empty() ? path : "file:" + path;
}

}  // namespace enginecommon
