#include "HeaderLength.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace kovrane {

namespace {

// Chunks looked at before a WAV file's data chunk.
constexpr int kMaxWavChunks = 64;
// The sizes a writer that streams its output leaves in a chunk whose
// length it does not know when it writes the header: nothing, or all bits
// of a signed or unsigned 32-bit size. Any other size is one the writer
// counted, however large: a long recording's.
constexpr uint32_t kUnknownWavSizes[] = {0u, 0x7fffffffu, 0xffffffffu};
constexpr int kMaxAsfObjects = 64;
// RIFF chunks (an AVI file's "AVI " and its OpenDML "AVIX" parts) looked
// at, one after the other.
constexpr int kMaxRiffChunks = 4096;

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t le64(const unsigned char* p) {
    return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

bool readAt(std::ifstream& in, uint64_t offset, unsigned char* into, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

bool unknownWavSize(uint32_t size) {
    for (uint32_t unknown : kUnknownWavSizes) {
        if (size == unknown) {
            return true;
        }
    }
    return false;
}

// The data chunk's size over the format chunk's bytes per second. A data
// size that fills a RIFF size left unknown to its end (the writer wrote one
// placeholder less the header's bytes) is no count either.
double wavLength(std::ifstream& in) {
    unsigned char riff[12];
    if (!readAt(in, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return 0;
    }
    const uint32_t riffSize = le32(riff + 4);
    uint64_t offset = sizeof riff;
    uint32_t bytesPerSecond = 0;
    for (int n = 0; n < kMaxWavChunks; ++n) {
        unsigned char chunk[16];
        if (!readAt(in, offset, chunk, 8)) {
            return 0;
        }
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || !readAt(in, offset + 8, chunk, 12)) {
                return 0;
            }
            bytesPerSecond = le32(chunk + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            const uint64_t dataEnd = offset + 8 + size;
            if (bytesPerSecond == 0 || unknownWavSize(size) ||
                (unknownWavSize(riffSize) && dataEnd == uint64_t{riffSize} + 8)) {
                return 0;
            }
            return static_cast<double>(size) / bytesPerSecond;
        }
        offset += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    return 0;
}

// The file properties' play duration less its preroll.
double asfLength(std::ifstream& in) {
    static const unsigned char kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static const unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9,
                                                      0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0,
                                                      0x0C, 0x20, 0x53, 0x65};
    unsigned char header[30];
    if (!readAt(in, 0, header, sizeof header) || std::memcmp(header, kHeader, 16) != 0) {
        return 0;
    }
    const uint64_t headerEnd = le64(header + 16);
    const uint32_t objects = le32(header + 24);
    uint64_t offset = sizeof header;
    for (uint32_t n = 0; n < objects && n < kMaxAsfObjects && offset < headerEnd; ++n) {
        unsigned char object[92];
        if (!readAt(in, offset, object, 24)) {
            return 0;
        }
        const uint64_t size = le64(object + 16);
        if (std::memcmp(object, kFileProperties, 16) == 0) {
            if (size < sizeof object || !readAt(in, offset, object, sizeof object)) {
                return 0;
            }
            const uint64_t play = le64(object + 64);     // 100 ns
            const uint64_t preroll = le64(object + 80);  // ms
            const bool broadcast = le32(object + 88) & 1;
            const double length = play / 1e7 - preroll / 1e3;
            return broadcast || length <= 0 ? 0 : length;
        }
        if (size < 24) {
            return 0;
        }
        offset += size;
    }
    return 0;
}

// Whether a RIFF chunk of the file (the "AVI " one, then each "AVIX" of an
// OpenDML file) states more bytes than the file has left.
bool riffRunsPast(std::ifstream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    uint64_t offset = 0;
    for (int n = 0; n < kMaxRiffChunks && offset + 12 <= fileSize; ++n) {
        unsigned char chunk[12];
        if (!readAt(in, offset, chunk, sizeof chunk) || std::memcmp(chunk, "RIFF", 4) != 0) {
            return false;
        }
        const uint32_t size = le32(chunk + 4);
        if (size == 0 || size == 0xffffffffu) {
            return false;  // a writer that never went back to count
        }
        const uint64_t end = offset + 8 + size;
        if (end > fileSize) {
            return true;
        }
        offset = end + (size & 1);
    }
    return false;
}

}  // namespace

bool riffCutShort(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in && riffRunsPast(in);
}

double headerLength(const std::string& path, const std::string& formatName) {
    const bool wav = formatName == "wav";
    if (!wav && formatName != "asf") {
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return 0;
    }
    return wav ? wavLength(in) : asfLength(in);
}

}  // namespace kovrane
