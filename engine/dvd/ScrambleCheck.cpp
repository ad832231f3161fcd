#include "ScrambleCheck.h"

#include <algorithm>
#include <vector>

namespace enginedvd {
namespace {

// Sectors read from the start of each sampled title: scrambled discs
// scramble nearly every pack of their video, so a few hundred tell.
constexpr uint32_t kSampledSectors = 256;
constexpr uint32_t kSectorsPerRead = 64;

bool isMediaStream(uint8_t id) {
    return id == 0xBD || (id >= 0xC0 && id <= 0xEF);
}

bool sampleTitle(const DiscReader& reader, const TitleFacts& title) {
    DvdFilePtr vobs = reader.openTitleVobs(title.titleSet);
    std::vector<uint8_t> buffer(kSectorsPerRead * kSectorSize);
    uint32_t left = kSampledSectors;
    for (const ChapterFacts& chapter : title.chapters) {
        for (const CellFacts& cell : chapter.cells) {
            uint32_t sector = cell.firstSector;
            while (left > 0 && sector <= cell.lastSector) {
                const uint32_t count =
                    std::min({kSectorsPerRead, left, cell.lastSector - sector + 1});
                const ssize_t read =
                    DVDReadBlocks(vobs.get(), static_cast<int>(sector), count, buffer.data());
                if (read > 0) {
                    for (ssize_t i = 0; i < read; ++i) {
                        if (isScrambledSector(buffer.data() + i * kSectorSize)) {
                            return true;
                        }
                    }
                }
                sector += count;
                left -= count;
            }
            if (left == 0) {
                return false;
            }
        }
    }
    return false;
}

}  // namespace

bool isScrambledSector(const uint8_t* sector) {
    if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA) {
        return false;
    }
    if ((sector[4] & 0xC0) != 0x40) {
        return false;  // an MPEG-1 pack: no scrambling field
    }
    size_t at = 14 + (sector[13] & 0x07);
    while (at + 7 <= static_cast<size_t>(kSectorSize)) {
        if (sector[at] != 0 || sector[at + 1] != 0 || sector[at + 2] != 1) {
            return false;
        }
        const uint8_t id = sector[at + 3];
        const size_t length = (size_t(sector[at + 4]) << 8) | sector[at + 5];
        if (isMediaStream(id)) {
            const uint8_t flags = sector[at + 6];
            return (flags & 0xC0) == 0x80 && (flags & 0x30) != 0;
        }
        at += 6 + length;  // system header, navigation packets, padding
    }
    return false;
}

bool isDiscScrambled(const DiscReader& reader, const DiscFacts& facts) {
    for (const TitleSetFacts& set : facts.titleSets) {
        if (!set.usable || set.titles.empty()) {
            continue;
        }
        if (sampleTitle(reader, facts.titles[set.titles.front()])) {
            return true;
        }
    }
    return false;
}

}  // namespace enginedvd
