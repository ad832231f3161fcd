#include "DiscImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include <udfread/udfread.h>

#include "ImageBytes.h"
#include "ImageVolume.h"

namespace enginecommon {
namespace {

constexpr int64_t kSector = 2048;
constexpr int64_t kVolumeDescriptorSector = 16;
// The root folder's records read at most; a disc's root holds a few names.
constexpr uint32_t kMaxRootBytes = 16 * kSector;

bool sameName(const std::string& a, const char* b) {
    std::string upper;
    for (char c : a) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == b;
}

void noteFolder(const std::string& name, DiscImageFacts* facts) {
    facts->dvdVideo = facts->dvdVideo || sameName(name, "VIDEO_TS");
    facts->bluray = facts->bluray || sameName(name, "BDMV");
}

// The folders of the root the ISO 9660 primary volume descriptor names.
void readIso9660(const std::string& path, DiscImageFacts* facts) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> descriptor(kSector);
    if (!readImageBytes(file, kVolumeDescriptorSector * kSector, descriptor) ||
        descriptor[0] != 1 ||
        std::string(descriptor.begin() + 1, descriptor.begin() + 6) != "CD001") {
        return;
    }
    const int64_t blockSize = little16(&descriptor[128]);
    // The root folder's record starts at 156: its extent at 2, its length at 10.
    const int64_t rootAt = static_cast<int64_t>(little32(&descriptor[156 + 2])) * blockSize;
    const uint32_t rootLength = std::min(little32(&descriptor[156 + 10]), uint32_t(kMaxRootBytes));
    std::vector<uint8_t> root(rootLength);
    if (rootLength == 0 || !readImageBytes(file, rootAt, root)) {
        return;
    }
    facts->fileSystem = true;
    for (std::size_t at = 0; at < root.size();) {
        const std::size_t length = root[at];
        if (length == 0) {  // records do not cross a sector: on to the next
            at = (at / kSector + 1) * kSector;
            continue;
        }
        if (at + length > root.size() || length < 34) {
            break;
        }
        const bool folder = (root[at + 25] & 2) != 0;
        const std::size_t nameLength = root[at + 32];
        if (folder && 33 + nameLength <= length) {
            noteFolder(std::string(root.begin() + static_cast<long>(at) + 33,
                                   root.begin() + static_cast<long>(at + 33 + nameLength)),
                       facts);
        }
        at += length;
    }
}

// libudfread has no log hook: what it prints of an image it cannot read
// goes to the process's standard error as it is, which is never taken over.
void readUdf(const std::string& path, DiscImageFacts* facts) {
    udfread* udf = udfread_init();
    if (udf == nullptr) {
        return;
    }
    if (udfread_open(udf, path.c_str()) == 0) {
        facts->fileSystem = true;
        for (const char* name : {"VIDEO_TS", "BDMV"}) {
            if (UDFDIR* dir = udfread_opendir(udf, (std::string("/") + name).c_str())) {
                noteFolder(name, facts);
                udfread_closedir(dir);
            }
        }
    }
    udfread_close(udf);
}

}  // namespace

std::string DiscImageFacts::told(const std::string& path, const std::string& what) const {
    const std::string image = "The image \"" + path + "\"";
    if (!cutShort()) {
        return image + " " + what;
    }
    return image + " is incomplete, as the image is cut short: it ends after " +
           std::to_string(bytes) + " of the " + std::to_string(volumeBytes) +
           " bytes of its volume; it " + what;
}

DiscImageFacts inspectDiscImage(const std::string& path) {
    DiscImageFacts facts;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return facts;
    }
    facts.bytes = info.st_size;
    facts.volumeBytes = declaredVolumeBytes(path);
    readIso9660(path, &facts);
    readUdf(path, &facts);
    return facts;
}

}  // namespace enginecommon
