// The program stream of a title (or of a run of its chapters): the sectors
// of its cells, read through libdvdread one after another as one byte
// stream. Sectors that cannot be read are skipped and counted; a scrambled
// sector ends the stream with an error, so nothing scrambled is ever passed
// on. Every sector of a title is one pack of the program stream: a sector
// read that does not begin with a pack header is counted as garbled, and
// the first such is kept, so that damaged data can be told from unreadable.
//
// The stream is one time line: a cell whose clock does not carry on from
// the cell before it (a VOB of its own, whose timestamps restart or jump)
// has the times of its packs moved (PackTimes.h) so that its pictures
// follow the previous cell's, from where that cell's last navigation pack
// says it ends (by its length in the information files when no pack says).
// The first cell keeps its clock, and so does a cell that carries on the
// same VOB's data.
//
// One thread at a time (the demuxer's); the counters may be read from any.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "DvdFacts.h"
#include "DvdHandles.h"

namespace enginedvd {

class TitleStream {
public:
    // Reads cells (of one angle, in playing order) from vobs, the title
    // set's title VOB files. The units of interleaved cells are found from
    // their navigation packs here, one sector read per VOBU, and where each
    // cell begins and ends to be shown from its first and last one.
    TitleStream(DvdFilePtr vobs, const std::vector<CellFacts>& cells);

    // Total bytes.
    int64_t size() const { return totalSectors_ * int64_t(kSectorSize); }
    int64_t position() const { return position_; }

    // Copies up to size bytes from the position on into buffer and moves
    // on. Returns the bytes copied; 0 at the end; -1 after a scrambled
    // sector (error() says so).
    int read(uint8_t* buffer, int size);
    // Moves to position (0 to size()); false outside.
    bool seek(int64_t position);

    // When the cell's first unit begins to be shown: the start time its
    // navigation pack gives, in ticks of the 90 kHz clock of the stream as
    // read (with the cell's times moved). False when the cell's first sector
    // holds no navigation pack.
    bool cellStartTime(const CellFacts& cell, uint32_t* ticks) const;

    int badSectors() const { return badSectors_; }
    // The first sector that could not be read, as a sector of the title VOB
    // files (-1 while none).
    int64_t firstBadSector() const { return firstBadSector_; }
    // Sectors read so far (a sector read twice counts twice), and those of
    // them that hold no pack; the first of these as a sector of the title
    // VOB files (-1 while none).
    int64_t readSectors() const { return readSectors_; }
    int64_t garbledSectors() const { return garbledSectors_; }
    int64_t firstGarbledSector() const { return firstGarbledSector_; }
    // Why the stream stopped early; "" while it reads on.
    const std::string& error() const { return error_; }

private:
    struct Extent {
        uint32_t firstSector;
        uint32_t sectors;
        int64_t startSector;  // in the stream
        int64_t shift;        // ticks added to the times of its packs
    };
    struct CellShift {
        uint32_t firstSector;
        int64_t shift;
    };

    void addExtent(uint32_t firstSector, uint32_t sectors, int64_t shift);
    void addInterleavedCell(const CellFacts& cell, int64_t shift);
    // The shift of cell, played after previous whose shift is given.
    int64_t shiftAfter(const CellFacts& previous, int64_t previousShift,
                       const CellFacts& cell) const;
    // The VOBU times of the navigation pack in the sector (of the title VOB
    // files); false when the sector holds none.
    bool unitTimes(uint32_t sector, uint32_t* start, uint32_t* end) const;
    // Loads the block holding the sector at the position; false at the
    // end or after an error.
    bool fill();
    // Reads the block into block_; false for each sector that could not be
    // read (it holds zeros) in failed.
    void readBlock(uint32_t discSector, uint32_t count, std::vector<bool>& failed);
    // Counts the sectors of the block just read that hold no pack.
    void checkPacks(uint32_t discSector, uint32_t count, const std::vector<bool>& failed);

    DvdFilePtr vobs_;
    std::vector<Extent> extents_;
    std::vector<CellShift> cellShifts_;
    int64_t totalSectors_ = 0;
    int64_t position_ = 0;
    // The loaded block: sectors [blockStart_, blockStart_ + blockSectors_)
    // of the stream.
    std::vector<uint8_t> block_;
    int64_t blockStart_ = -1;
    uint32_t blockSectors_ = 0;
    std::atomic<int> badSectors_{0};
    std::atomic<int64_t> firstBadSector_{-1};
    std::atomic<int64_t> readSectors_{0};
    std::atomic<int64_t> garbledSectors_{0};
    std::atomic<int64_t> firstGarbledSector_{-1};
    std::string error_;
};

}  // namespace enginedvd
