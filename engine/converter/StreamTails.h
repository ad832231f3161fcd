// The end of a file of a format that states no length of itself, read from
// its last megabyte (CutShort.h): an MPEG transport stream whose last packet
// is cut short, or one of whose PES packets that state their length (the
// sound's) the file holds only a part of; an Ogg file whose last page is cut
// short, or whose last page of a stream says its last packet goes on on a
// page the file lacks.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "CutShort.h"

namespace kovrane {

// The verdict of a file that ends inside what (a unit of the file) of
// stated bytes, of which it holds held (CutShort.cpp).
CutShort cutInside(const std::string& what, uint64_t stated, uint64_t held);

CutShort transportStreamEnd(std::ifstream& in, uint64_t size);
CutShort oggEnd(std::ifstream& in, uint64_t size);

}  // namespace kovrane
