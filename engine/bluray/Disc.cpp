#include "Disc.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DiscImage.h"
#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

namespace enginebluray {
namespace {

using enginecommon::EngineError;

std::string folderName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why libbluray could not open the disc, as far as the files tell.
std::string openFailure(const DiscLocation& location) {
    if (location.image) {
        const enginecommon::DiscImageFacts facts = enginecommon::inspectDiscImage(location.root);
        if (facts.bluray) {
            return facts.told(location.root,
                              "is a Blu-ray disc image that cannot be read: its "
                              "BDMV/index.bdmv cannot be read");
        }
        if (facts.dvdVideo) {
            return facts.told(location.root,
                              "is a DVD-Video image (it holds a VIDEO_TS folder), not a Blu-ray "
                              "disc");
        }
        return facts.told(location.root, std::string("is not a Blu-ray disc: it has no ") +
                                             (facts.fileSystem ? "BDMV/index.bdmv"
                                                               : "UDF file system that can be "
                                                                 "read"));
    }
    struct stat info {};
    if (::stat((location.root + "/BDMV/index.bdmv").c_str(), &info) != 0) {
        return "\"" + location.root +
               "\" is not a Blu-ray disc: its BDMV folder holds no index.bdmv";
    }
    const std::string incomplete = incompleteFolder(location);
    if (!incomplete.empty()) {
        return incomplete;
    }
    return "\"" + location.root + "\" is not a Blu-ray disc: BDMV/index.bdmv cannot be read";
}

}  // namespace

std::string incompleteFolder(const DiscLocation& location) {
    struct stat info {};
    if (location.image || ::stat((location.root + "/BDMV/index.bdmv").c_str(), &info) != 0) {
        return "";
    }
    std::vector<std::string> lacking;
    for (const char* part : {"MovieObject.bdmv", "PLAYLIST", "CLIPINF", "STREAM"}) {
        if (::stat((location.root + "/BDMV/" + part).c_str(), &info) != 0) {
            lacking.push_back(part);
        }
    }
    std::string list;
    for (std::size_t i = 0; i < lacking.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == lacking.size() ? " and " : ", ") + lacking[i];
    }
    return list.empty() ? ""
                        : "The Blu-ray folder \"" + location.root +
                              "\" is incomplete: its BDMV folder lacks " + list;
}

const char* protectionName(Protection protection) {
    switch (protection) {
        case Protection::Aacs:
            return "AACS";
        case Protection::BdPlus:
            return "BD+";
        case Protection::None:
            break;
    }
    return "";
}

Disc::Disc(const std::string& path) : location_(locateDisc(path)) {
    // libbluray's messages go to its own log handler; the process's standard
    // error is left as it is (what libudfread, under it, prints of an image
    // it cannot read stays there: it has no log hook), and no other disc
    // waits for this one to open.
    routeBlurayLog();
    if (!location_.image) {
        // libbluray opens the folders' files as they are: a pipe would hold
        // it for ever.
        enginecommon::refuseSpecialFilesIn(location_.root,
                                           {"BDMV", "CERTIFICATE", "AACS", "BDSVM"});
    }
    disc_.reset(bd_open(location_.root.c_str(), nullptr));
    if (!disc_) {
        throw EngineError(ERR_BAD_FORMAT, openFailure(location_));
    }
    const BLURAY_DISC_INFO* info = bd_get_disc_info(disc_.get());
    if (info == nullptr || !info->bluray_detected) {
        throw EngineError(ERR_BAD_FORMAT, openFailure(location_));
    }
    if (info->aacs_detected || fileExists("AACS/Unit_Key_RO.inf")) {
        protection_ = Protection::Aacs;
    } else if (info->bdplus_detected || fileExists("BDSVM/00000.svm")) {
        protection_ = Protection::BdPlus;
    }
    if (info->disc_name != nullptr && info->disc_name[0] != '\0') {
        name_ = info->disc_name;
    } else if (location_.image && info->udf_volume_id != nullptr &&
               info->udf_volume_id[0] != '\0') {
        name_ = info->udf_volume_id;
    } else {
        name_ = folderName(location_.root);
    }
}

void Disc::refuseProtected() const {
    if (protection_ != Protection::None) {
        throw EngineError(ERR_BAD_STATE, "The Blu-ray disc \"" + location_.root +
                                             "\" is protected (" + protectionName(protection_) +
                                             "); protected discs are not read");
    }
}

const std::vector<std::string>& Disc::folder(const std::string& member) {
    auto found = folders_.find(member);
    if (found != folders_.end()) {
        return found->second;
    }
    std::vector<std::string> names;
    DiscDirPtr dir(bd_open_dir(disc_.get(), member.c_str()));
    if (dir) {
        BD_DIRENT entry{};
        while (dir->read(dir.get(), &entry) == 0) {
            const std::string name = entry.d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
    }
    return folders_.emplace(member, std::move(names)).first->second;
}

bool Disc::fileExists(const std::string& member) {
    const std::size_t slash = member.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : member.substr(0, slash);
    const std::string name = slash == std::string::npos ? member : member.substr(slash + 1);
    for (const std::string& entry : folder(parent)) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

DiscFilePtr Disc::openFile(const std::string& member) {
    DiscFilePtr file(bd_open_file_dec(disc_.get(), member.c_str()));
    if (!file) {
        throw EngineError(ERR_NOT_FOUND, "The file " + member + " of the Blu-ray disc \"" +
                                             location_.root + "\" cannot be opened");
    }
    return file;
}

int64_t Disc::fileSize(const std::string& member) {
    const DiscFilePtr file = openFile(member);
    const int64_t size = file->seek(file.get(), 0, SEEK_END);
    if (size < 0) {
        throw EngineError(ERR_NOT_FOUND, "The size of the file " + member +
                                             " of the Blu-ray disc \"" + location_.root +
                                             "\" cannot be read");
    }
    return size;
}

std::string Disc::readFile(const std::string& member) {
    void* data = nullptr;
    int64_t size = 0;
    if (!bd_read_file(disc_.get(), member.c_str(), &data, &size)) {
        // In an image cut short the file may lie past its end.
        const enginecommon::DiscImageFacts facts =
            location_.image ? enginecommon::inspectDiscImage(location_.root)
                            : enginecommon::DiscImageFacts();
        throw EngineError(ERR_NOT_FOUND,
                          facts.cutShort()
                              ? facts.told(location_.root, "holds the file " + member +
                                                               " of the Blu-ray disc, which "
                                                               "cannot be read")
                              : "The file " + member + " of the Blu-ray disc \"" + location_.root +
                                    "\" cannot be read");
    }
    std::string content(static_cast<const char*>(data), static_cast<std::size_t>(size));
    std::free(data);
    return content;
}

}  // namespace enginebluray
