// Where the files of a Blu-ray disc lie: a folder holding BDMV, or an image
// file (or a drive's device) that libbluray reads in place. A file inside an
// image is named like a file below a folder, by the image's own path
// followed by the file's path on the disc:
//     /films/disc.iso/BDMV/STREAM/00001.m2ts
// so that every caller can hand such a name to the same opening code.
#pragma once

#include <optional>
#include <string>

namespace enginebluray {

struct DiscLocation {
    // What libbluray opens: the folder holding BDMV, or the image file.
    std::string root;
    bool image = false;
};

// The disc a path names: a BDMV folder, the folder (or drive root) holding
// one, or an image file or device. Throws enginecommon::EngineError:
// ERR_NOT_FOUND when nothing is at path; ERR_BAD_FORMAT for a folder holding
// no BDMV folder, and for a BDAV (recording) folder, which libbluray cannot
// read. Any thread.
DiscLocation locateDisc(const std::string& path);

// A file inside a disc image.
struct ImageMember {
    std::string image;   // the image file
    std::string member;  // its path on the disc, "BDMV/STREAM/00001.m2ts"
};

// The image and member that path names when nothing exists at path itself
// and a leading part of it is a regular file; nullopt otherwise (a plain
// file, or a missing file below a real folder). Any thread; only stat calls.
std::optional<ImageMember> imageMember(const std::string& path);

// The name of a disc's file: the root followed by the member's path.
std::string discFilePath(const DiscLocation& disc, const std::string& member);

// The disc root of a file below a disc's BDMV folder (a clip or stream
// file, in a folder or an image): the path before "/BDMV/"; "" when path has
// no such part.
std::string discRootOf(const std::string& path);

}  // namespace enginebluray
