#include "TitleStream.h"

#include <algorithm>
#include <cstring>

#include <dvdread/nav_read.h>

#include "PackTimes.h"
#include "ScrambleCheck.h"

namespace enginedvd {
namespace {

constexpr uint32_t kSectorsPerBlock = 64;
// Category bits of a VOBU's seamless playback information: the VOBU lies in
// an interleaved unit (ILVU), and is its last VOBU.
constexpr uint16_t kInInterleavedUnit = 0x4000;
constexpr uint16_t kLastOfInterleavedUnit = 0x1000;
// Where the presentation control information begins in a navigation pack.
constexpr std::size_t kPciStartByte = 0x2d;
// A cell whose first unit begins to be shown within this many ticks of the
// end of the cell before it carries on that cell's clock.
constexpr int64_t kClockSlack = 90;
constexpr double kTicksPerSecond = 90000;

// Whether a sector is a navigation pack: a pack whose first packet, after
// the system header, is the private stream 2 packet of its control
// information.
bool isNavigationPack(const std::vector<uint8_t>& sector) {
    return sector[0x26] == 0 && sector[0x27] == 0 && sector[0x28] == 1 && sector[0x29] == 0xBF;
}

}  // namespace

TitleStream::TitleStream(DvdFilePtr vobs, const std::vector<CellFacts>& cells)
    : vobs_(std::move(vobs)), block_(kSectorsPerBlock * kSectorSize) {
    int64_t shift = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellFacts& cell = cells[i];
        if (i > 0) {
            shift = shiftAfter(cells[i - 1], shift, cell);
        }
        cellShifts_.push_back(CellShift{cell.firstSector, shift});
        if (cell.interleaved) {
            addInterleavedCell(cell, shift);
        } else {
            addExtent(cell.firstSector, cell.lastSector - cell.firstSector + 1, shift);
        }
    }
}

int64_t TitleStream::shiftAfter(const CellFacts& previous, int64_t previousShift,
                                const CellFacts& cell) const {
    // The next sectors of the same VOB are the same stream, on its clock.
    if (!cell.interleaved && !previous.interleaved && cell.vob == previous.vob &&
        cell.firstSector == previous.lastSector + 1) {
        return previousShift;
    }
    uint32_t start = 0, end = 0, unused = 0;
    if (!unitTimes(cell.firstSector, &start, &unused)) {
        return previousShift;  // nothing tells where the cell is shown
    }
    if (!unitTimes(previous.lastUnitSector, &unused, &end)) {
        // The previous cell's end by its length, from its start.
        uint32_t previousStart = 0;
        if (!unitTimes(previous.firstSector, &previousStart, &unused)) {
            return previousShift;
        }
        end = previousStart + static_cast<uint32_t>(previous.length * kTicksPerSecond + 0.5);
    }
    const int64_t jump = int64_t(start) - int64_t(end);
    return jump >= -kClockSlack && jump <= kClockSlack ? previousShift : previousShift - jump;
}

bool TitleStream::unitTimes(uint32_t sector, uint32_t* start, uint32_t* end) const {
    std::vector<uint8_t> nav(kSectorSize);
    if (DVDReadBlocks(vobs_.get(), static_cast<int>(sector), 1, nav.data()) != 1 ||
        !isNavigationPack(nav)) {
        return false;
    }
    pci_t pci;
    navRead_PCI(&pci, nav.data() + kPciStartByte);
    *start = pci.pci_gi.vobu_s_ptm;
    *end = pci.pci_gi.vobu_e_ptm;
    return true;
}

void TitleStream::addExtent(uint32_t firstSector, uint32_t sectors, int64_t shift) {
    if (!extents_.empty()) {
        Extent& last = extents_.back();
        if (last.firstSector + last.sectors == firstSector && last.shift == shift) {
            last.sectors += sectors;
            totalSectors_ += sectors;
            return;
        }
    }
    extents_.push_back(Extent{firstSector, sectors, totalSectors_, shift});
    totalSectors_ += sectors;
}

// An interleaved cell shares its sectors with other angles or branches, unit
// by unit: its own units are found by following each VOBU's navigation pack,
// which says where the VOBU ends and where the cell's next unit begins.
void TitleStream::addInterleavedCell(const CellFacts& cell, int64_t shift) {
    std::vector<uint8_t> nav(kSectorSize);
    uint32_t vobu = cell.firstSector;
    while (vobu <= cell.lastSector) {
        if (DVDReadBlocks(vobs_.get(), static_cast<int>(vobu), 1, nav.data()) != 1 ||
            !isNavigationPack(nav)) {
            // No navigation pack where one must be: keep the rest whole.
            addExtent(vobu, cell.lastSector - vobu + 1, shift);
            return;
        }
        dsi_t dsi;
        navRead_DSI(&dsi, nav.data() + DSI_START_BYTE);
        const uint32_t end = std::min(cell.lastSector, vobu + dsi.dsi_gi.vobu_ea);
        addExtent(vobu, end - vobu + 1, shift);
        if (dsi.vobu_sri.next_vobu == SRI_END_OF_CELL) {
            return;
        }
        const uint16_t category = dsi.sml_pbi.category;
        const uint32_t step = (category & (kInInterleavedUnit | kLastOfInterleavedUnit)) ==
                                      (kInInterleavedUnit | kLastOfInterleavedUnit)
                                  ? dsi.sml_pbi.ilvu_sa
                                  : (dsi.vobu_sri.next_vobu & 0x3fffffff);
        if (step == 0) {
            return;
        }
        vobu += step;
    }
}

bool TitleStream::cellStartTime(const CellFacts& cell, uint32_t* ticks) const {
    uint32_t start = 0, end = 0;
    if (!unitTimes(cell.firstSector, &start, &end)) {
        return false;
    }
    int64_t shift = 0;
    for (const CellShift& placed : cellShifts_) {
        if (placed.firstSector == cell.firstSector) {
            shift = placed.shift;
            break;
        }
    }
    *ticks = static_cast<uint32_t>(start + shift);
    return true;
}

bool TitleStream::seek(int64_t position) {
    if (position < 0 || position > size()) {
        return false;
    }
    position_ = position;
    return true;
}

void TitleStream::readBlock(uint32_t discSector, uint32_t count, std::vector<bool>& failed) {
    failed.assign(count, false);
    const ssize_t read =
        DVDReadBlocks(vobs_.get(), static_cast<int>(discSector), count, block_.data());
    if (read == static_cast<ssize_t>(count)) {
        return;
    }
    // Read sector by sector to keep what can be read; a bad sector reads as
    // zeros, which the demuxer skips as no pack.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* sector = block_.data() + size_t(i) * kSectorSize;
        if (DVDReadBlocks(vobs_.get(), static_cast<int>(discSector + i), 1, sector) != 1) {
            std::memset(sector, 0, kSectorSize);
            failed[i] = true;
            ++badSectors_;
            if (firstBadSector_ < 0 || discSector + i < firstBadSector_) {
                firstBadSector_ = discSector + i;
            }
        }
    }
}

void TitleStream::checkPacks(uint32_t discSector, uint32_t count, const std::vector<bool>& failed) {
    for (uint32_t i = 0; i < count; ++i) {
        if (failed[i]) {
            continue;
        }
        ++readSectors_;
        const uint8_t* sector = block_.data() + size_t(i) * kSectorSize;
        if (sector[0] != 0 || sector[1] != 0 || sector[2] != 1 || sector[3] != 0xBA) {
            ++garbledSectors_;
            if (firstGarbledSector_ < 0 || discSector + i < firstGarbledSector_) {
                firstGarbledSector_ = discSector + i;
            }
        }
    }
}

bool TitleStream::fill() {
    const int64_t sector = position_ / kSectorSize;
    if (blockStart_ >= 0 && sector >= blockStart_ && sector < blockStart_ + blockSectors_) {
        return true;
    }
    if (sector >= totalSectors_ || !error_.empty()) {
        return false;
    }
    const auto extent =
        std::upper_bound(extents_.begin(), extents_.end(), sector,
                         [](int64_t s, const Extent& e) { return s < e.startSector; }) -
        1;
    const uint32_t offset = static_cast<uint32_t>(sector - extent->startSector);
    const uint32_t count = std::min(kSectorsPerBlock, extent->sectors - offset);
    std::vector<bool> failed;
    readBlock(extent->firstSector + offset, count, failed);
    checkPacks(extent->firstSector + offset, count, failed);
    for (uint32_t i = 0; i < count; ++i) {
        if (isScrambledSector(block_.data() + size_t(i) * kSectorSize)) {
            error_ = "The title is scrambled (CSS): it cannot be read without decrypting it";
            blockStart_ = -1;
            return false;
        }
    }
    for (uint32_t i = 0; i < count && extent->shift != 0; ++i) {
        shiftPackTimes(block_.data() + size_t(i) * kSectorSize, extent->shift);
    }
    blockStart_ = sector;
    blockSectors_ = count;
    return true;
}

int TitleStream::read(uint8_t* buffer, int size) {
    int copied = 0;
    while (copied < size && position_ < this->size()) {
        if (!fill()) {
            break;
        }
        const int64_t offset = position_ - blockStart_ * kSectorSize;
        const int64_t available = int64_t(blockSectors_) * kSectorSize - offset;
        const int take = static_cast<int>(std::min<int64_t>(available, size - copied));
        std::memcpy(buffer + copied, block_.data() + offset, take);
        copied += take;
        position_ += take;
    }
    if (copied == 0 && !error_.empty()) {
        return -1;
    }
    return copied;
}

}  // namespace enginedvd
