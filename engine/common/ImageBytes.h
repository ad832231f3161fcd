// Reading the raw structures of a disc image: bytes at an offset of the
// file, and the little-endian numbers ISO 9660 and UDF record.
#pragma once

#include <cstdint>
#include <fstream>
#include <vector>

namespace enginecommon {

inline uint16_t little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fills out (at its present size) from byte at of the image; false when the
// image ends before.
inline bool readImageBytes(std::ifstream& image, int64_t at, std::vector<uint8_t>& out) {
    image.clear();
    image.seekg(at);
    return static_cast<bool>(
        image.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
}

}  // namespace enginecommon
