/*
 * Decodes the heads of EBML elements and MP4 boxes at given offsets of an open stream. Every
 * reader seeks for itself, so calls may come in any order, but they share the stream's position
 * and cannot run on one stream at once.
 */
#include "FileBytes.h"

#include <cstring>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace kovrane {

bool readAt(std::ifstream& in, uint64_t offset, unsigned char* into, std::size_t size) {
    // A read that hit the end leaves the stream's failure flags set, and the next read would fail
    // without this.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

uint64_t fileSize(std::ifstream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

HeadRead readEbmlHead(std::ifstream& in, uint64_t offset, EbmlElement* element) {
    // Room for the longest head, four bytes of ID and eight of size; near the end of the file
    // fewer arrive, and got tells how many.
    unsigned char head[12];
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) {
        return HeadRead::Invalid;
    }
    // An ID of one to four bytes, the count told by its first bit set.
    int idLength = 1;
    // A first byte of 0x1A has its first set bit at 0x10, so the ID takes four bytes.
    while (idLength <= 4 && !(head[0] & (0x80 >> (idLength - 1)))) {
        ++idLength;
    }
    if (idLength > 4) {
        return HeadRead::Invalid;
    }
    if (got <= static_cast<std::size_t>(idLength)) {
        return HeadRead::Incomplete;
    }
    // A size of one to eight bytes, likewise, less its marker.
    const unsigned char first = head[idLength];
    int sizeLength = 1;
    while (sizeLength <= 8 && !(first & (0x80 >> (sizeLength - 1)))) {
        ++sizeLength;
    }
    if (sizeLength > 8) {
        return HeadRead::Invalid;
    }
    if (got < static_cast<std::size_t>(idLength + sizeLength)) {
        return HeadRead::Incomplete;
    }
    element->id = 0;
    for (int i = 0; i < idLength; ++i) {
        element->id = (element->id << 8) | head[i];
    }
    // The bytes 0x40 0x02 give a length of two and a size of 2; a lone 0xFF gives 0x7F, all bits
    // set, so the size is unknown and sized must be checked before size is used.
    uint64_t size = first & (0xff >> sizeLength);
    bool allSet = size == (0xffu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        size = (size << 8) | head[idLength + i];
        allSet = allSet && head[idLength + i] == 0xff;
    }
    element->size = size;
    element->sized = !allSet;
    element->data = offset + idLength + sizeLength;
    return HeadRead::Whole;
}

bool readEbmlElement(std::ifstream& in, uint64_t offset, EbmlElement* element) {
    return readEbmlHead(in, offset, element) == HeadRead::Whole;
}

HeadRead readBoxHead(std::ifstream& in, uint64_t offset, uint64_t end, BoxHead* box) {
    unsigned char head[16];
    if (offset >= end) {
        return HeadRead::Invalid;
    }
    if (!readAt(in, offset, head, 8)) {
        return HeadRead::Incomplete;
    }
    uint64_t size = AV_RB32(head);
    uint64_t header = 8;
    box->toEnd = false;
    if (size == 1) {
        if (!readAt(in, offset + 8, head + 8, 8)) {
            return HeadRead::Incomplete;
        }
        size = AV_RB64(head + 8);
        header = 16;
    } else if (size == 0) {
        size = end - offset;
        box->toEnd = true;
    }
    // The size counts the head itself, so a smaller one is impossible and would make the
    // subtraction of the head wrap around.
    if (size < header) {
        return HeadRead::Invalid;
    }
    std::memcpy(box->type, head + 4, 4);
    box->size = size;
    box->data = offset + header;
    return HeadRead::Whole;
}

}  // namespace kovrane
