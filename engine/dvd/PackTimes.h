// The times a DVD pack carries on its program stream's 90 kHz clock, moved
// by a number of ticks: the pack's system clock reference, the presentation
// and decoding times of its PES packets, and a navigation pack's start and
// end of its VOBU. TitleStream moves the packs of a cell whose clock does
// not carry on from the cell before it (a VOB of its own whose timestamps
// restart), so that the title reads as one time line.
#pragma once

#include <cstdint>

namespace enginedvd {

// Adds ticks (may be negative) to every time of the pack in sector (one
// kSectorSize block), each modulo its field's width. A sector that holds no
// MPEG-2 pack, and anything past where its packets stop making sense, is
// left as it is. Any thread.
void shiftPackTimes(uint8_t* sector, int64_t ticks);

}  // namespace enginedvd
