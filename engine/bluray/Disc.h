// An opened Blu-ray disc: libbluray's disc object over a folder or an image,
// its name and protection, and its files and folders as the disc holds them
// (read in place, also inside an image).
//
// One thread uses a Disc at a time. Failures throw enginecommon::EngineError.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BlurayHandles.h"
#include "DiscPath.h"

namespace enginebluray {

// The copy protection a disc carries. Nothing of such a disc is read.
enum class Protection {
    None,
    Aacs,    // AACS (key files, encrypted clips)
    BdPlus,  // BD+ (a content code program)
};

// "AACS", "BD+" or "" for None.
const char* protectionName(Protection protection);

// Why the disc folder at location is incomplete ("The Blu-ray folder
// \"<root>\" is incomplete: its BDMV folder lacks PLAYLIST and STREAM"), a
// folder copied in part; "" for an image and for a folder that holds
// index.bdmv, MovieObject.bdmv and the play list, clip information and
// stream folders, or no index.bdmv at all.
std::string incompleteFolder(const DiscLocation& location);

class Disc {
public:
    // Opens the disc a path names (see locateDisc). Throws EngineError: what
    // locateDisc throws; ERR_BAD_PARAM when a folder disc's BDMV (or
    // CERTIFICATE, AACS, BDSVM) holds anything but files and folders (a
    // named pipe, before libbluray opens it); ERR_BAD_FORMAT with the reason
    // when libbluray finds no Blu-ray disc there (no readable
    // BDMV/index.bdmv, an image without a UDF file system).
    explicit Disc(const std::string& path);
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;

    const DiscLocation& location() const { return location_; }
    BLURAY* handle() const { return disc_.get(); }

    // The disc's name: the title its metadata gives, else the volume name of
    // an image, else the name of the folder holding BDMV.
    const std::string& name() const { return name_; }
    Protection protection() const { return protection_; }
    // Throws EngineError ERR_BAD_STATE naming the protection when the disc
    // carries one.
    void refuseProtected() const;

    // The names in a folder of the disc ("BDMV/STREAM"), as the disc lists
    // them; empty when the folder is missing.
    const std::vector<std::string>& folder(const std::string& member);
    bool fileExists(const std::string& member);
    // A file of the disc opened for reading. Throws EngineError
    // ERR_NOT_FOUND when it cannot be opened.
    DiscFilePtr openFile(const std::string& member);
    // The size in bytes of a file of the disc. Throws as openFile.
    int64_t fileSize(const std::string& member);
    // The whole file; for the disc's small navigation files. Throws as
    // openFile.
    std::string readFile(const std::string& member);

private:
    DiscLocation location_;
    DiscPtr disc_;
    std::string name_;
    Protection protection_ = Protection::None;
    std::map<std::string, std::vector<std::string>> folders_;
};

}  // namespace enginebluray
