// Reading the structure of a media file from its bytes, as the readers of
// headers and of a file's end share it: bytes at an offset, a Matroska
// (EBML) element's head and an MP4 box's head.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace kovrane {

// Reads size bytes at offset into into; false when the file holds fewer.
bool readAt(std::ifstream& in, uint64_t offset, unsigned char* into, std::size_t size);

// The file's size in bytes.
uint64_t fileSize(std::ifstream& in);

// One EBML element's head: its ID (with its length marker, as Matroska
// files name IDs), its data's size (unknown: all bits set) and where its
// data begin.
struct EbmlElement {
    uint32_t id = 0;
    uint64_t size = 0;
    bool sized = false;
    uint64_t data = 0;
};

enum class HeadRead {
    Whole,       // the head was read
    Incomplete,  // the file ends inside a head that begins well
    Invalid,     // no head: the bytes are no ID and size
};

// The element whose head begins at offset.
HeadRead readEbmlHead(std::ifstream& in, uint64_t offset, EbmlElement* element);
// The same, true for a head read whole.
bool readEbmlElement(std::ifstream& in, uint64_t offset, EbmlElement* element);

// One MP4 box's head: its type and size (to the end of the file where the
// box says so: a size of 0), and where its data begin.
struct BoxHead {
    char type[5] = {0, 0, 0, 0, 0};
    uint64_t size = 0;
    uint64_t data = 0;
    bool toEnd = false;  // a size of 0: the box lasts to the end of its parent
};

// The box whose head begins at offset, within a parent that ends at end.
HeadRead readBoxHead(std::ifstream& in, uint64_t offset, uint64_t end, BoxHead* box);

}  // namespace kovrane
