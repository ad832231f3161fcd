/*
 * Reads the size an image's file system records and compares it with the size of the file. The ISO
 * 9660 and UDF readers each answer 0 when their structure is absent or unreadable, so
 * declaredVolumeBytes can take the larger, and an image with neither is never reported as
 * incomplete.
 */
#include "ImageVolume.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "ImageBytes.h"

namespace enginecommon {

namespace {

constexpr int64_t kSector = 2048;
constexpr int64_t kIsoDescriptorSector = 16;
constexpr int64_t kUdfAnchorSector = 256;
constexpr uint16_t kUdfAnchorTag = 2;
constexpr uint16_t kUdfPartitionTag = 5;
constexpr uint16_t kUdfTerminatorTag = 8;
// The main volume descriptor sequence is short; never read more than this.
constexpr uint32_t kMaxSequenceSectors = 64;

bool readSector(std::ifstream& in, int64_t sector, std::vector<uint8_t>& buffer) {
    // readImageBytes reads as many bytes as the buffer holds, so the size must be set before the
    // call.
    buffer.assign(kSector, 0);
    return readImageBytes(in, sector * kSector, buffer);
}

// ISO 9660: the primary volume descriptor's volume space size times its
// logical block size.
int64_t isoVolumeBytes(std::ifstream& in) {
    std::vector<uint8_t> d;
    if (!readSector(in, kIsoDescriptorSector, d) || d[0] != 1 ||
        std::string(d.begin() + 1, d.begin() + 6) != "CD001") {
        return 0;
    }
    // Widened before multiplying, since volumes above 4 GB overflow 32 bits: 2295104 blocks of
    // 2048 bytes make 4700372992.
    return int64_t(little32(&d[80])) * little16(&d[128]);
}

// UDF: the end of the partition the main volume descriptor sequence (found
// through the anchor at sector 256) describes.
int64_t udfVolumeBytes(std::ifstream& in) {
    std::vector<uint8_t> d;
    if (!readSector(in, kUdfAnchorSector, d) || little16(&d[0]) != kUdfAnchorTag) {
        return 0;
    }
    // The anchor gives the sequence's length in bytes and its first sector; 32768 bytes are 16
    // sectors. The cap keeps a damaged length from causing a long scan.
    const uint32_t sectors = std::min(little32(&d[16]) / uint32_t(kSector), kMaxSequenceSectors);
    const uint32_t first = little32(&d[20]);
    int64_t end = 0;
    // A failed read ends the scan but keeps the partition end found so far.
    for (uint32_t i = 0; i < sectors && readSector(in, first + i, d); ++i) {
        const uint16_t tag = little16(&d[0]);
        if (tag == kUdfTerminatorTag) {
            break;
        }
        if (tag == kUdfPartitionTag) {
            // Start sector plus length in sectors: a partition at 257 with 1000 sectors ends at
            // byte 2574336. With several partitions the furthest end counts.
            end = std::max(end, (int64_t(little32(&d[188])) + little32(&d[192])) * kSector);
        }
    }
    return end;
}

std::string megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", bytes / 1048576.0);
    return text;
}

}  // namespace

int64_t declaredVolumeBytes(const std::string& imagePath) {
    std::ifstream in(imagePath, std::ios::binary);
    if (!in) {
        return 0;
    }
    return std::max(isoVolumeBytes(in), udfVolumeBytes(in));
}

std::string incompleteImageReason(const std::string& imagePath) {
    struct stat info {};
    if (::stat(imagePath.c_str(), &info) != 0) {
        return "";
    }
    const int64_t declared = declaredVolumeBytes(imagePath);
    // A file longer than its volume, as with padding at the end, also passes as whole.
    if (declared <= info.st_size) {
        return "";
    }
    return "the image \"" + imagePath + "\" holds " + megabytes(info.st_size) + " of the " +
           megabytes(declared) + " its volume declares";
}

}  // namespace enginecommon
