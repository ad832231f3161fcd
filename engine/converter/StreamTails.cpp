#include "StreamTails.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "FileBytes.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace kovrane {

namespace {

// The end of the file looked at: far more than a PES packet that states its
// length (64 KiB) or an Ogg page (65307 bytes) can hold.
constexpr uint64_t kTailBytes = 1 << 20;
// A transport stream's packets: their size and where their sync byte lies
// (a Blu-ray's M2TS packets begin with a 4-byte time).
struct PacketLayout {
    unsigned size;
    unsigned sync;
};
constexpr PacketLayout kLayouts[] = {{188, 0}, {192, 4}, {204, 0}};
constexpr unsigned char kSync = 0x47;
constexpr unsigned kTsBody = 188;
// Whole packets at the end whose sync bytes show where the packets lie, and
// the fewest that do.
constexpr int kGridPackets = 16;
constexpr int kLeastGridPackets = 4;
constexpr unsigned kPaddingStream = 0xBE;
constexpr unsigned kFirstPesStream = 0xBC;
// An Ogg page: its fixed head, its flag of a stream's last page.
constexpr uint64_t kOggHead = 27;
constexpr unsigned kEndOfStream = 0x04;
constexpr unsigned kGoesOn = 255;

// The last bytes of the file, from *start on.
std::vector<unsigned char> tailOf(std::ifstream& in, uint64_t size, uint64_t* start) {
    *start = size > kTailBytes ? size - kTailBytes : 0;
    std::vector<unsigned char> bytes(size - *start);
    if (!bytes.empty() && !readAt(in, *start, bytes.data(), bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

// Whether the whole packets of layout at the file's offsets phase, phase +
// size, ... show their sync bytes, as many of the last as the tail holds.
bool gridAt(const std::vector<unsigned char>& tail, uint64_t start, uint64_t size,
            const PacketLayout& layout, uint64_t phase) {
    if (size < phase + layout.size) {
        return false;
    }
    uint64_t at = phase + (size - phase - layout.size) / layout.size * layout.size;
    int seen = 0;
    for (; seen < kGridPackets && at >= start; ++seen) {
        if (tail[at - start + layout.sync] != kSync) {
            return false;
        }
        if (at < layout.size) {
            ++seen;
            break;
        }
        at -= layout.size;
    }
    return seen >= kLeastGridPackets;
}

struct Pes {
    uint64_t stated = 0;  // bytes its header states, its head's six counted
    uint64_t held = 0;
};

// The PES packets that state their length, each stream's last one begun in
// the tail: the first the file holds only a part of.
CutShort pesEnd(const std::vector<unsigned char>& tail, uint64_t start, uint64_t size,
                const PacketLayout& layout, uint64_t first) {
    std::map<unsigned, Pes> last;
    for (uint64_t at = first; at + layout.sync < size; at += layout.size) {
        const unsigned char* p = &tail[at - start + layout.sync];
        const uint64_t present = std::min<uint64_t>(kTsBody, size - at - layout.sync);
        if (present < 4 || p[0] != kSync) {
            break;
        }
        const unsigned pid = ((p[1] & 0x1F) << 8) | p[2];
        const bool begins = p[1] & 0x40;
        const unsigned control = (p[3] >> 4) & 3;
        uint64_t payload = 4;
        if (control & 2) {
            if (present < 5) {
                break;
            }
            payload += 1 + p[4];
        }
        const uint64_t bytes = (control & 1) && payload < present ? present - payload : 0;
        if (begins && bytes >= 6 && p[payload] == 0 && p[payload + 1] == 0 &&
            p[payload + 2] == 1 && p[payload + 3] >= kFirstPesStream &&
            p[payload + 3] != kPaddingStream) {
            const uint64_t length = AV_RB16(p + payload + 4);
            last[pid] = Pes{length > 0 ? length + 6 : 0, bytes};
        } else if (begins) {
            last.erase(pid);
        } else if (last.count(pid) > 0) {
            last[pid].held += bytes;
        }
    }
    for (const auto& [pid, pes] : last) {
        if (pes.stated > 0 && pes.held < pes.stated) {
            char name[16];
            std::snprintf(name, sizeof name, "0x%X", pid);
            return cutInside(std::string("a PES packet of its stream ") + name, pes.stated,
                             pes.held);
        }
    }
    return {};
}

uint32_t oggCrc(const unsigned char* page, uint64_t length) {
    uint32_t crc = 0;
    for (uint64_t i = 0; i < length; ++i) {
        // The checksum's own four bytes count as zeros.
        const unsigned char byte = i >= 22 && i < 26 ? 0 : page[i];
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// The length of the Ogg page at offset at of the tail (0 where its head is
// not all there).
uint64_t oggPageLength(const std::vector<unsigned char>& tail, uint64_t at) {
    if (tail.size() - at < kOggHead || tail.size() - at < kOggHead + tail[at + 26]) {
        return 0;
    }
    uint64_t length = kOggHead + tail[at + 26];
    for (unsigned i = 0; i < tail[at + 26]; ++i) {
        length += tail[at + kOggHead + i];
    }
    return length;
}

bool oggPageAt(const std::vector<unsigned char>& tail, uint64_t at) {
    return tail.size() - at >= 5 && tail[at] == 'O' && tail[at + 1] == 'g' &&
           tail[at + 2] == 'g' && tail[at + 3] == 'S' && tail[at + 4] == 0;
}

// A whole page whose checksum holds.
bool wholeOggPage(const std::vector<unsigned char>& tail, uint64_t at) {
    const uint64_t length = oggPageAt(tail, at) ? oggPageLength(tail, at) : 0;
    return length > 0 && at + length <= tail.size() &&
           oggCrc(&tail[at], length) == AV_RL32(&tail[at + 22]);
}

}  // namespace

CutShort transportStreamEnd(std::ifstream& in, uint64_t size) {
    uint64_t start = 0;
    const std::vector<unsigned char> tail = tailOf(in, size, &start);
    if (tail.empty()) {
        return {};
    }
    for (const PacketLayout& layout : kLayouts) {
        for (uint64_t phase = 0; phase < layout.size; ++phase) {
            if (!gridAt(tail, start, size, layout, phase)) {
                continue;
            }
            const uint64_t last = phase + (size - 1 - phase) / layout.size * layout.size;
            const uint64_t held = size - last;
            if (held < layout.size) {
                return held > layout.sync && tail[last - start + layout.sync] == kSync
                           ? cutInside("a transport stream packet", layout.size, held)
                           : CutShort{};
            }
            uint64_t first = phase + (start > phase ? (start - phase + layout.size - 1) /
                                                          layout.size * layout.size
                                                    : 0);
            return pesEnd(tail, start, size, layout, first);
        }
    }
    return {};
}

CutShort oggEnd(std::ifstream& in, uint64_t size) {
    uint64_t start = 0;
    const std::vector<unsigned char> tail = tailOf(in, size, &start);
    uint64_t at = 0;
    while (at < tail.size() && !wholeOggPage(tail, at)) {
        ++at;
    }
    if (at >= tail.size()) {
        return {};
    }
    // Each stream's last page: whether its last packet goes on after it.
    std::map<uint32_t, bool> goesOn;
    while (at < tail.size()) {
        if (!oggPageAt(tail, at)) {
            return {};  // no page: damage, which the reading tells
        }
        const uint64_t length = oggPageLength(tail, at);
        if (length == 0) {
            return CutShort{true, "inside the head of an Ogg page"};
        }
        if (at + length > tail.size()) {
            return cutInside("an Ogg page", length, tail.size() - at);
        }
        if (!wholeOggPage(tail, at)) {
            return {};
        }
        const unsigned segments = tail[at + 26];
        const bool ends = tail[at + 5] & kEndOfStream;
        goesOn[AV_RL32(&tail[at + 14])] =
            !ends && segments > 0 && tail[at + kOggHead + segments - 1] == kGoesOn;
        at += length;
    }
    for (const auto& [serial, open] : goesOn) {
        if (open) {
            return CutShort{true, "inside an Ogg packet that its last page says goes on"};
        }
    }
    return {};
}

}  // namespace kovrane
