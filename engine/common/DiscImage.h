// What a disc image file holds, as far as its file systems can be read:
// which disc's folders (VIDEO_TS, BDMV) it holds and whether it ends before
// the end of its volume. The DVD and Blu-ray readers use it to say what an
// image they cannot open is, also when it is damaged or cut short.
#pragma once

#include <cstdint>
#include <string>

namespace enginecommon {

struct DiscImageFacts {
    bool fileSystem = false;  // a UDF or ISO 9660 file system could be read
    bool dvdVideo = false;    // its root holds a VIDEO_TS folder
    bool bluray = false;      // its root holds a BDMV folder
    int64_t bytes = 0;        // the file's size
    int64_t volumeBytes = 0;  // the size its volume declares (ImageVolume.h); 0 unknown

    bool cutShort() const { return volumeBytes > bytes; }
    // What a reader says of the image at path that it cannot read: what (a
    // predicate: "is a Blu-ray disc image ...") of the image, led by its
    // being cut short when it is, the likely cause of the rest:
    //   The image "<path>" is incomplete, as the image is cut short: it
    //   ends after N of the M bytes of its volume; it <what>
    // and "The image "<path>" <what>" for a whole image.
    std::string told(const std::string& path, const std::string& what) const;
};

// Reads the image's UDF file system (libudfread), the ISO 9660 root folder
// and the volume size the image declares. Never throws; an unreadable file gives facts
// without a file system. Any thread; only reads.
DiscImageFacts inspectDiscImage(const std::string& path);

}  // namespace enginecommon
