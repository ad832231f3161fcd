#include "HeaderLength.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "FileBytes.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace kovrane {

namespace {

// Chunks looked at before a WAV file's data chunk.
constexpr int kMaxWavChunks = 64;
// The sizes a writer that streams its output leaves in a chunk whose
// length it does not know when it writes the header (unknownRiffSize).
constexpr uint32_t kUnknownRiffSizes[] = {0u, 0x7fffffffu, 0xffffffffu};
constexpr int kMaxAsfObjects = 64;
// Matroska elements: the EBML header, the segment, its information (which
// comes before the first cluster) and the two names in it. Elements of the
// segment looked at before its information, and the longest name read.
constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kSegmentInfo = 0x1549A966;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kMuxingApp = 0x4D80;
constexpr uint32_t kWritingApp = 0x5741;
constexpr int kMaxSegmentElements = 64;
constexpr uint64_t kMaxAppName = 4096;
// Boxes of an MP4 file looked at at its top and in its movie box.
constexpr int kMaxBoxes = 1024;

// The data chunk's size over the format chunk's bytes per second. A data
// size that fills a RIFF size left unknown to its end (the writer wrote one
// placeholder less the header's bytes) is no count either.
double wavLength(std::ifstream& in) {
    unsigned char riff[12];
    if (!readAt(in, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return 0;
    }
    const uint32_t riffSize = AV_RL32(riff + 4);
    uint64_t offset = sizeof riff;
    uint32_t bytesPerSecond = 0;
    for (int n = 0; n < kMaxWavChunks; ++n) {
        unsigned char chunk[16];
        if (!readAt(in, offset, chunk, 8)) {
            return 0;
        }
        const uint32_t size = AV_RL32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || !readAt(in, offset + 8, chunk, 12)) {
                return 0;
            }
            bytesPerSecond = AV_RL32(chunk + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            const uint64_t dataEnd = offset + 8 + size;
            if (bytesPerSecond == 0 || unknownRiffSize(size) ||
                (unknownRiffSize(riffSize) && dataEnd == uint64_t{riffSize} + 8)) {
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
    const uint64_t headerEnd = AV_RL64(header + 16);
    const uint32_t objects = AV_RL32(header + 24);
    uint64_t offset = sizeof header;
    for (uint32_t n = 0; n < objects && n < kMaxAsfObjects && offset < headerEnd; ++n) {
        unsigned char object[92];
        if (!readAt(in, offset, object, 24)) {
            return 0;
        }
        const uint64_t size = AV_RL64(object + 16);
        if (std::memcmp(object, kFileProperties, 16) == 0) {
            if (size < sizeof object || !readAt(in, offset, object, sizeof object)) {
                return 0;
            }
            const uint64_t play = AV_RL64(object + 64);     // 100 ns
            const uint64_t preroll = AV_RL64(object + 80);  // ms
            const bool broadcast = AV_RL32(object + 88) & 1;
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

MatroskaWriter segmentWriter(std::ifstream& in) {
    MatroskaWriter writer;
    EbmlElement element;
    if (!readEbmlElement(in, 0, &element) || element.id != kEbmlHeader || !element.sized ||
        !readEbmlElement(in, element.data + element.size, &element) || element.id != kSegment) {
        return writer;
    }
    uint64_t offset = element.data;
    for (int n = 0; n < kMaxSegmentElements && readEbmlElement(in, offset, &element); ++n) {
        if (element.id == kCluster || !element.sized) {
            break;
        }
        if (element.id != kSegmentInfo) {
            offset = element.data + element.size;
            continue;
        }
        const uint64_t end = element.data + element.size;
        for (uint64_t at = element.data; at < end && readEbmlElement(in, at, &element);
             at = element.data + element.size) {
            std::string* name = element.id == kMuxingApp    ? &writer.muxingApp
                                : element.id == kWritingApp ? &writer.writingApp
                                                            : nullptr;
            if (!element.sized) {
                break;
            }
            if (name != nullptr && element.size <= kMaxAppName) {
                name->resize(element.size);
                if (!readAt(in, element.data, reinterpret_cast<unsigned char*>(name->data()),
                            element.size)) {
                    name->clear();
                }
                // A string element may be padded with zero bytes.
                name->resize(std::strlen(name->c_str()));
            }
        }
        break;
    }
    return writer;
}

// The box of type among those from offset to end: where its data begin and
// end; false when there is none.
bool findBox(std::ifstream& in, uint64_t offset, uint64_t end, const char* type,
             uint64_t* dataStart, uint64_t* dataEnd) {
    BoxHead box;
    for (int n = 0; n < kMaxBoxes && readBoxHead(in, offset, end, &box) == HeadRead::Whole; ++n) {
        if (std::memcmp(box.type, type, 4) == 0) {
            *dataStart = box.data;
            *dataEnd = std::min(end, offset + box.size);
            return true;
        }
        offset += box.size;
    }
    return false;
}

}  // namespace

bool unknownRiffSize(uint32_t size) {
    for (uint32_t unknown : kUnknownRiffSizes) {
        if (size == unknown) {
            return true;
        }
    }
    return false;
}

uint32_t movieTimeScale(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return 0;
    }
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    uint64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    unsigned char header[24];
    if (!findBox(in, 0, fileSize, "moov", &moov, &moovEnd) ||
        !findBox(in, moov, moovEnd, "mvhd", &mvhd, &mvhdEnd) ||
        !readAt(in, mvhd, header, sizeof header)) {
        return 0;
    }
    // Version and flags, then the creation and modification times (of 4
    // bytes each in version 0, 8 in version 1), then the time scale.
    return AV_RB32(header + (header[0] == 1 ? 20 : 12));
}

MatroskaWriter matroskaWriter(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? segmentWriter(in) : MatroskaWriter{};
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
