#include "CutShort.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "FileBytes.h"
#include "HeaderLength.h"
#include "StreamTails.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace kovrane {

namespace {

constexpr uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kCues = 0x1C53BB6B;
constexpr uint32_t kTags = 0x1254C367;
// Elements of a segment, boxes at an MP4 file's top and RIFF chunks looked
// at, one after the other: a long fragmented or streamed file has many.
constexpr int kMaxElements = 1 << 20;
constexpr int kMaxRiffChunks = 4096;
// Chunks of a WAV looked at before its data chunk.
constexpr int kMaxWavChunks = 64;
// A RIFF chunk of an odd size is followed by a byte of padding, which some
// writers count in the size of the chunk around it and leave out.
constexpr uint64_t kRiffPadding = 1;
// A DVD's program stream is made of packs of this many bytes.
constexpr uint64_t kPackBytes = 2048;

std::string matroskaName(uint32_t id) {
    switch (id) {
        case kCluster:
            return "a Matroska cluster";
        case kCues:
            return "its Matroska cues";
        case kTags:
            return "its Matroska tags";
        default:
            return "a Matroska element";
    }
}

// The segment's size, or, where its writer streamed it without one, the
// sizes of its elements one after the other (as far as they are sized).
CutShort matroskaEnd(std::ifstream& in, uint64_t size) {
    EbmlElement element;
    if (readEbmlHead(in, 0, &element) != HeadRead::Whole || element.id != kEbmlHeader ||
        !element.sized) {
        return {};
    }
    const uint64_t segmentAt = element.data + element.size;
    const HeadRead segment = readEbmlHead(in, segmentAt, &element);
    if (segment == HeadRead::Incomplete) {
        return CutShort{true, "inside the head of its Matroska segment"};
    }
    if (segment != HeadRead::Whole || element.id != kSegment) {
        return {};
    }
    if (element.sized) {
        return element.data + element.size > size
                   ? cutInside("its Matroska segment", element.size, size - element.data)
                   : CutShort{};
    }
    uint64_t offset = element.data;
    for (int n = 0; n < kMaxElements && offset < size; ++n) {
        const HeadRead head = readEbmlHead(in, offset, &element);
        if (head == HeadRead::Incomplete) {
            return CutShort{true, "inside the head of a Matroska element"};
        }
        if (head != HeadRead::Whole || !element.sized) {
            return {};
        }
        if (element.data + element.size > size) {
            return cutInside(matroskaName(element.id), element.size, size - element.data);
        }
        offset = element.data + element.size;
    }
    return {};
}

// The boxes at the file's top, one after the other.
CutShort mp4End(std::ifstream& in, uint64_t size) {
    uint64_t offset = 0;
    BoxHead box;
    for (int n = 0; n < kMaxElements && offset < size; ++n) {
        if (readBoxHead(in, offset, size, &box) != HeadRead::Whole || box.toEnd) {
            return {};
        }
        if (offset + box.size > size) {
            return cutInside(std::string("its MP4 '") + box.type + "' box", box.size,
                             size - offset);
        }
        offset += box.size;
    }
    return {};
}

// Whether the WAV form whose chunks begin at offset has a data chunk whose
// size its writer left unknown: the RIFF size around it, counted from that
// placeholder, is none either.
bool wavDataUnknown(std::ifstream& in, uint64_t offset, uint64_t size) {
    for (int n = 0; n < kMaxWavChunks && offset + 8 <= size; ++n) {
        unsigned char chunk[8];
        if (!readAt(in, offset, chunk, sizeof chunk)) {
            return false;
        }
        const uint32_t stated = AV_RL32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            return unknownRiffSize(stated);
        }
        offset += 8 + uint64_t{stated} + (stated & 1);
    }
    return false;
}

// The RIFF chunks one after the other (an AVI's "AVI " and its OpenDML
// "AVIX" parts, a WAV's one).
CutShort riffEnd(std::ifstream& in, uint64_t size) {
    uint64_t offset = 0;
    for (int n = 0; n < kMaxRiffChunks && offset + 12 <= size; ++n) {
        unsigned char chunk[12];
        if (!readAt(in, offset, chunk, sizeof chunk) || std::memcmp(chunk, "RIFF", 4) != 0) {
            return {};
        }
        const uint32_t stated = AV_RL32(chunk + 4);
        if (unknownRiffSize(stated)) {
            return {};  // a writer that never went back to count
        }
        const uint64_t end = offset + 8 + stated;
        const std::string form(reinterpret_cast<const char*>(chunk + 8), 4);
        if (form == "WAVE" && wavDataUnknown(in, offset + 12, size)) {
            return {};
        }
        if (end > size + kRiffPadding) {
            return cutInside("its RIFF '" + form + "' chunk", uint64_t{stated} + 8,
                             size - offset);
        }
        offset = end + (stated & 1);
    }
    return {};
}

bool packHeaderAt(std::ifstream& in, uint64_t offset) {
    unsigned char head[5];
    return readAt(in, offset, head, sizeof head) && head[0] == 0 && head[1] == 0 &&
           head[2] == 1 && head[3] == 0xBA && (head[4] & 0xC0) == 0x40;
}

// A program stream of a DVD's packs (an MPEG-2 pack header at its start
// and one pack further on): the last pack whole, or the bytes after the
// last whole one no pack (an end code).
CutShort packsEnd(std::ifstream& in, uint64_t size) {
    if (!packHeaderAt(in, 0) || !packHeaderAt(in, kPackBytes)) {
        return {};
    }
    const uint64_t held = size % kPackBytes;
    if (held == 0 || !packHeaderAt(in, size - held)) {
        return {};
    }
    return cutInside("a pack", kPackBytes, held);
}

}  // namespace

CutShort cutInside(const std::string& what, uint64_t stated, uint64_t held) {
    return CutShort{true, "inside " + what + " of " + std::to_string(stated) +
                              " bytes, of which the file holds " + std::to_string(held)};
}

CutShort cutShort(const std::string& path, const std::string& formatName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    const uint64_t size = fileSize(in);
    if (formatName == "matroska,webm") {
        return matroskaEnd(in, size);
    }
    if (formatName == "mov,mp4,m4a,3gp,3g2,mj2") {
        return mp4End(in, size);
    }
    if (formatName == "avi" || formatName == "wav") {
        return riffEnd(in, size);
    }
    if (formatName == "mpeg") {
        return packsEnd(in, size);
    }
    if (formatName == "mpegts") {
        return transportStreamEnd(in, size);
    }
    if (formatName == "ogg") {
        return oggEnd(in, size);
    }
    return {};
}

bool riffCutShort(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in && riffEnd(in, fileSize(in)).cut;
}

}  // namespace kovrane
