// Telling scrambled (CSS) video from clear video. Nothing here decrypts: a
// scrambled disc is recognised so that it can be refused.
#pragma once

#include <cstdint>

#include "DvdFacts.h"
#include "DiscReader.h"

namespace enginedvd {

// Whether a 2048-byte pack of a program stream carries a scrambled
// audio, video or subpicture packet (the PES scrambling bits are set).
// Packs of other kinds, and MPEG-1 packs, are clear.
bool isScrambledSector(const uint8_t* sector);

// Whether the disc's video is scrambled: samples the first sectors of the
// first title of each usable title set. Unreadable sectors count as clear
// (bad sectors are no sign of scrambling). Runs on the reader's thread.
bool isDiscScrambled(const DiscReader& reader, const DiscFacts& facts);

}  // namespace enginedvd
