// The times of a DVD pack moved by a number of ticks, as the reader moves
// those of a cell that does not carry on the clock of the cell before it:
// sectors written here as an authoring tool writes them (a navigation pack,
// a video pack with presentation and decoding times, a sound pack with a
// presentation time), each moved forward, back and across the wrap-round
// of its field (33 bits, 32 for a navigation pack's VOBU times), must come
// out as the sector written with the moved times, byte for byte; the
// navigation pack's times as libdvdread reads them.
#include <gtest/gtest.h>

#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DvdFacts.h"
#include "PackTimes.h"

namespace {

using Sector = std::vector<uint8_t>;

constexpr int64_t kWrap33 = int64_t(1) << 33;
constexpr int64_t kWrap32 = int64_t(1) << 32;
// Where a navigation pack's control information begins, after its
// substream number.
constexpr std::size_t kPciStart = 0x2d;

// The times a pack carries.
struct Times {
    int64_t reference = 0;     // system clock reference (33 bits)
    int64_t presentation = 0;  // PES presentation time (33 bits)
    int64_t decoding = 0;      // PES decoding time (33 bits)
    uint32_t vobuStart = 0;    // navigation pack: its VOBU is shown from
    uint32_t vobuEnd = 0;      // and to
    uint32_t sequenceEnd = 0;  // where its sequence ends; 0 none
};

enum class Kind { Navigation, Video, Sound };

void put16(Sector& s, std::size_t at, unsigned value) {
    s[at] = uint8_t(value >> 8);
    s[at + 1] = uint8_t(value);
}

void put32(Sector& s, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        s[at + i] = uint8_t(value >> (24 - 8 * i));
    }
}

// A pack header (ISO/IEC 13818-1 2.5.3.3) with its clock reference, a mux
// rate of 10.08 Mbit/s and no stuffing.
void putPackHeader(Sector& s, int64_t scr) {
    const uint8_t header[] = {
        0x00,
        0x00,
        0x01,
        0xBA,
        uint8_t(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03)),
        uint8_t(scr >> 20),
        uint8_t(0x04 | ((scr >> 12) & 0xF8) | ((scr >> 13) & 0x03)),
        uint8_t(scr >> 5),
        uint8_t(0x04 | ((scr << 3) & 0xF8)),
        0x01,
        0x01,
        0x89,
        0xC3,
        0xF8,
    };
    std::copy(std::begin(header), std::end(header), s.begin());
}

// A PES time with its four-bit prefix and marker bits (2.4.3.7).
void putTime(Sector& s, std::size_t at, int prefix, int64_t t) {
    s[at] = uint8_t((prefix << 4) | ((t >> 29) & 0x0E) | 1);
    s[at + 1] = uint8_t(t >> 22);
    s[at + 2] = uint8_t(((t >> 14) & 0xFE) | 1);
    s[at + 3] = uint8_t(t >> 7);
    s[at + 4] = uint8_t(((t << 1) & 0xFE) | 1);
}

// One sector of kind carrying times, filled as an authoring tool fills it.
Sector pack(Kind kind, const Times& t) {
    Sector s(enginedvd::kSectorSize, 0);
    putPackHeader(s, t.reference);
    if (kind == Kind::Navigation) {
        // The system header, then the control information (PCI) and the
        // search information (DSI), each a private stream 2 packet.
        const uint8_t system[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4,
                                  0xE1, 0x00, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xB8,
                                  0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
        std::copy(std::begin(system), std::end(system), s.begin() + 14);
        const uint8_t pci[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
        std::copy(std::begin(pci), std::end(pci), s.begin() + 38);
        put32(s, kPciStart + 12, t.vobuStart);
        put32(s, kPciStart + 16, t.vobuEnd);
        put32(s, kPciStart + 20, t.sequenceEnd);
        const uint8_t dsi[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
        std::copy(std::begin(dsi), std::end(dsi), s.begin() + 1024);
        // The DSI's own start time, which is no VOBU time and stays.
        put32(s, 1024 + 7, 0x12345678);
        return s;
    }
    const bool video = kind == Kind::Video;
    s[14] = 0x00;
    s[15] = 0x00;
    s[16] = 0x01;
    s[17] = video ? 0xE0 : 0xBD;
    put16(s, 18, enginedvd::kSectorSize - 20);
    s[20] = 0x81;                 // MPEG-2 PES, original
    s[21] = video ? 0xC0 : 0x80;  // presentation (and decoding) time
    s[22] = video ? 10 : 5;       // header data length
    putTime(s, 23, video ? 3 : 2, t.presentation);
    if (video) {
        putTime(s, 28, 1, t.decoding);
    }
    const std::size_t payload = video ? 33 : 28;
    for (std::size_t i = payload; i < s.size(); ++i) {
        s[i] = uint8_t(i * 7);
    }
    if (!video) {
        s[payload] = 0x80;  // an AC-3 substream
    }
    return s;
}

// times moved by ticks, each modulo its field's width.
Times moved(const Times& t, int64_t ticks) {
    const auto wrap = [](int64_t value, int64_t width) {
        return ((value % width) + width) % width;
    };
    Times m;
    m.reference = wrap(t.reference + ticks, kWrap33);
    m.presentation = wrap(t.presentation + ticks, kWrap33);
    m.decoding = wrap(t.decoding + ticks, kWrap33);
    m.vobuStart = uint32_t(wrap(t.vobuStart + ticks, kWrap32));
    m.vobuEnd = uint32_t(wrap(t.vobuEnd + ticks, kWrap32));
    m.sequenceEnd = t.sequenceEnd == 0 ? 0 : uint32_t(wrap(t.sequenceEnd + ticks, kWrap32));
    return m;
}

// The first byte where a and b differ, or -1.
long firstDifference(const Sector& a, const Sector& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return long(i);
        }
    }
    return -1;
}

}  // namespace

TEST(PackTimes, EveryTimeOfAPackMovesEachWithinItsField) {
    struct Case {
        const char* name;
        Times times;
        int64_t ticks;
    };
    const Case cases[] = {
        {"a cell of a VOB of its own, after 10 s",
         {60000, 63003, 60000, 63003, 108003, 0},
         10 * 90000},
        {"with its sequence's end", {60000, 63003, 60000, 63003, 108003, 108003}, 4 * 90000 + 3003},
        {"moved back", {1000000, 1003003, 1000000, 1003003, 1048003, 1048003}, -900000},
        {"across the wrap-round of every field",
         {kWrap33 - 3000, kWrap33 - 1000, kWrap33 - 4000, uint32_t(kWrap32 - 2000),
          uint32_t(kWrap32 - 100), uint32_t(kWrap32 - 100)},
         45000},
        {"back across zero", {3000, 6003, 3000, 3003, 48003, 48003}, -9000},
    };
    for (const Case& c : cases) {
        for (const Kind kind : {Kind::Navigation, Kind::Video, Kind::Sound}) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Navigation ? ", navigation pack"
                                                : kind == Kind::Video    ? ", video pack"
                                                                         : ", sound pack"));
            Sector sector = pack(kind, c.times);
            const Times expected = moved(c.times, c.ticks);
            enginedvd::shiftPackTimes(sector.data(), c.ticks);
            EXPECT_EQ(firstDifference(sector, pack(kind, expected)), -1);
            if (kind == Kind::Navigation) {
                pci_t pci{};
                navRead_PCI(&pci, sector.data() + kPciStart);
                EXPECT_EQ(pci.pci_gi.vobu_s_ptm, expected.vobuStart);
                EXPECT_EQ(pci.pci_gi.vobu_e_ptm, expected.vobuEnd);
                EXPECT_EQ(pci.pci_gi.vobu_se_e_ptm, expected.sequenceEnd);
            }
        }
    }
}

// What holds no pack, or a pack whose packets stop making sense, is left as
// it is where it stops.
TEST(PackTimes, WhatHoldsNoPackIsLeftAsItIs) {
    Sector garbage(enginedvd::kSectorSize);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = uint8_t(i * 13 + 5);
    }
    Sector moved = garbage;
    enginedvd::shiftPackTimes(moved.data(), 90000);
    EXPECT_EQ(firstDifference(moved, garbage), -1);

    // A video pack whose packet claims more than the sector holds: its
    // clock reference moves, its packet is not read.
    const Times t{60000, 63003, 60000, 0, 0, 0};
    Sector cut = pack(Kind::Video, t);
    put16(cut, 18, enginedvd::kSectorSize);
    enginedvd::shiftPackTimes(cut.data(), 90000);
    Sector expected = pack(Kind::Video, t);
    put16(expected, 18, enginedvd::kSectorSize);
    putPackHeader(expected, t.reference + 90000);
    EXPECT_EQ(firstDifference(cut, expected), -1);
}
