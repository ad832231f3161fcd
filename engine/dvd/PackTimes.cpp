#include "PackTimes.h"

#include <cstddef>

#include "DvdFacts.h"

namespace enginedvd {
namespace {

// System clock references and PES times count 33 bits; a navigation pack's
// VOBU times 32.
constexpr int64_t kClockMask = (int64_t(1) << 33) - 1;
constexpr int64_t kNavigationMask = (int64_t(1) << 32) - 1;
// Where the pack header's stuffing length lies and where its packets begin.
constexpr std::size_t kStuffingByte = 13;
constexpr std::size_t kPackHeaderSize = 14;
// Offsets in a navigation pack's control information (after its substream
// byte): when its VOBU begins and ends to be shown, and when its sequence
// ends (0 when none does).
constexpr std::size_t kVobuStart = 12;
constexpr std::size_t kVobuEnd = 16;
constexpr std::size_t kSequenceEnd = 20;

// A pack header's system clock reference (its base), in bytes 4 to 8.
int64_t readReference(const uint8_t* p) {
    return (int64_t(p[0] >> 3) & 7) << 30 | int64_t(p[0] & 3) << 28 | int64_t(p[1]) << 20 |
           int64_t(p[2] >> 3) << 15 | int64_t(p[2] & 3) << 13 | int64_t(p[3]) << 5 | p[4] >> 3;
}

void writeReference(uint8_t* p, int64_t t) {
    p[0] = uint8_t((p[0] & 0xC4) | ((t >> 27) & 0x38) | ((t >> 28) & 0x03));
    p[1] = uint8_t(t >> 20);
    p[2] = uint8_t((p[2] & 0x04) | ((t >> 12) & 0xF8) | ((t >> 13) & 0x03));
    p[3] = uint8_t(t >> 5);
    p[4] = uint8_t((p[4] & 0x07) | ((t << 3) & 0xF8));
}

// A PES packet's presentation or decoding time, five bytes with marker bits.
int64_t readTime(const uint8_t* p) {
    return (int64_t(p[0] >> 1) & 7) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 |
           int64_t(p[3]) << 7 | p[4] >> 1;
}

void writeTime(uint8_t* p, int64_t t) {
    p[0] = uint8_t((p[0] & 0xF1) | ((t >> 29) & 0x0E));
    p[1] = uint8_t(t >> 22);
    p[2] = uint8_t(((t >> 14) & 0xFE) | (p[2] & 0x01));
    p[3] = uint8_t(t >> 7);
    p[4] = uint8_t(((t << 1) & 0xFE) | (p[4] & 0x01));
}

void shiftTime(uint8_t* p, int64_t ticks) {
    writeTime(p, (readTime(p) + ticks) & kClockMask);
}

void shiftNavigationTime(uint8_t* p, int64_t ticks) {
    const int64_t time = int64_t(p[0]) << 24 | int64_t(p[1]) << 16 | int64_t(p[2]) << 8 | p[3];
    const int64_t moved = (time + ticks) & kNavigationMask;
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(moved >> (24 - 8 * i));
    }
}

bool isMediaStream(uint8_t id) {
    return id == 0xBD || (id >= 0xC0 && id <= 0xEF);
}

}  // namespace

void shiftPackTimes(uint8_t* sector, int64_t ticks) {
    uint8_t* const s = sector;
    if (s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xBA || (s[4] & 0xC0) != 0x40) {
        return;
    }
    writeReference(s + 4, (readReference(s + 4) + ticks) & kClockMask);
    std::size_t at = kPackHeaderSize + (s[kStuffingByte] & 7);
    while (at + 6 <= std::size_t(kSectorSize) && s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1) {
        const uint8_t id = s[at + 3];
        const std::size_t length = std::size_t(s[at + 4]) << 8 | s[at + 5];
        if (at + 6 + length > std::size_t(kSectorSize)) {
            return;
        }
        uint8_t* const payload = s + at + 6;
        if (id == 0xBF && length > 1 + kSequenceEnd + 4 && payload[0] == 0) {
            // A navigation pack's control information, after its substream
            // number.
            uint8_t* const pci = payload + 1;
            shiftNavigationTime(pci + kVobuStart, ticks);
            shiftNavigationTime(pci + kVobuEnd, ticks);
            if ((pci[kSequenceEnd] | pci[kSequenceEnd + 1] | pci[kSequenceEnd + 2] |
                 pci[kSequenceEnd + 3]) != 0) {
                shiftNavigationTime(pci + kSequenceEnd, ticks);
            }
        } else if (isMediaStream(id) && length >= 3 && (payload[0] & 0xC0) == 0x80) {
            // An MPEG-2 PES header: its flags, its length, then its times.
            const int flags = payload[1] >> 6;
            const std::size_t header = payload[2];
            if ((flags & 2) != 0 && header >= 5 && length >= 3 + 5) {
                shiftTime(payload + 3, ticks);
            }
            if (flags == 3 && header >= 10 && length >= 3 + 10) {
                shiftTime(payload + 8, ticks);
            }
        }
        at += 6 + length;
    }
}

}  // namespace enginedvd
