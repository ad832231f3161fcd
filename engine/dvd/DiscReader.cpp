/*
 * Opens a located disc through libdvdread and gives access to its title sets, video files and
 * name. The constructor opens the reader, makes sure the disc's main IFO exists and then loads it,
 * throwing at the first step that fails, so a constructed object has both dvd_ and manager_ ready.
 * The handles the other methods return belong to that reader and must be released before the
 * DiscReader is destroyed.
 */
#include "DiscReader.h"

#include <cstring>
#include <filesystem>

#include "DiscImage.h"
#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

namespace enginedvd {
namespace {

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Cuts blanks at the end only, since disc volume names are padded to a fixed width; a name of
// nothing but blanks becomes "".
std::string trimmed(const char* text) {
    std::string out(text);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) {
        out.pop_back();
    }
    return out;
}

// Why an image without VIDEO_TS is no DVD: what it holds instead, as far as
// its file systems tell, led by its being cut short when it is.
std::string imageWithoutDvd(const std::string& path) {
    const enginecommon::DiscImageFacts facts = enginecommon::inspectDiscImage(path);
    // The order decides the message: an image holding both a BDMV and a VIDEO_TS folder is
    // reported as Blu-ray, and the last line is reached only when a file system was found with
    // neither.
    if (facts.bluray) {
        return facts.told(
            path, "is a Blu-ray disc image (it holds a BDMV folder), not a DVD-Video image");
    }
    if (facts.dvdVideo) {
        return facts.told(path, "holds a VIDEO_TS folder whose files cannot be read");
    }
    if (!facts.fileSystem) {
        return facts.told(path, "holds no file system that can be read");
    }
    return facts.told(path, "holds no VIDEO_TS folder: it is no DVD-Video image");
}

}  // namespace

DiscReader::DiscReader(const DiscLocation& location) : location_(location) {
    const std::string& path = location.readerPath;
    if (!location.image) {
        // libdvdread opens the folder's files as they are: a pipe would
        // hold it for ever.
        enginecommon::refuseSpecialFilesIn(location.videoFolder, {""});
    }
    dvd_ = openDvdReader(path);
    if (!dvd_) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                        quoted(path) + " cannot be opened as a DVD");
    }
    dvd_stat_t stat{};
    // DVDFileStat returns 0 on success, and title number 0 stands for the VIDEO_TS files. Checking
    // for the files before parsing them lets a missing IFO and a damaged one get different
    // messages.
    const bool hasIfo = DVDFileStat(dvd_.get(), 0, DVD_READ_INFO_FILE, &stat) == 0 ||
                        DVDFileStat(dvd_.get(), 0, DVD_READ_INFO_BACKUP_FILE, &stat) == 0;
    if (!hasIfo) {
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT,
            location.image ? imageWithoutDvd(path)
                           : quoted(path) + " holds no VIDEO_TS.IFO: it is no DVD-Video folder");
    }
    manager_.reset(ifoOpen(dvd_.get(), 0));
    // A handle alone is not enough: the code also requires the main header and the table of
    // titles.
    if (!manager_ || manager_->vmgi_mat == nullptr || manager_->tt_srpt == nullptr) {
        const std::string damaged = "VIDEO_TS.IFO of " + quoted(path) +
                                    " cannot be read: the file and its backup are damaged or "
                                    "truncated";
        // Only an image is inspected, and only after a failure, so that a truncated image can be
        // reported as such instead of as a damaged IFO.
        const enginecommon::DiscImageFacts facts =
            location.image ? enginecommon::inspectDiscImage(path) : enginecommon::DiscImageFacts();
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT, facts.cutShort()
                                ? facts.told(path, "holds a VIDEO_TS.IFO that cannot be read")
                                : damaged);
    }
}

// Returns null instead of throwing, with the cause in reason when the caller passes one, so a
// damaged title set need not end work on the whole disc. The handle must hold the header, the
// chapter table and the program chains; if one is missing, it is closed and counts as unreadable.
IfoPtr DiscReader::openTitleSet(int number, std::string* reason) const {
    IfoPtr ifo(ifoOpen(dvd_.get(), number));
    if (!ifo || ifo->vtsi_mat == nullptr || ifo->vts_ptt_srpt == nullptr ||
        ifo->vts_pgcit == nullptr) {
        if (reason != nullptr) {
            char name[16];
            std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", number);
            *reason = std::string(name) + " cannot be read: the file and its backup are " +
                      "damaged or truncated";
        }
        return nullptr;
    }
    return ifo;
}

DvdFilePtr DiscReader::openTitleVobs(int number) const {
    // libdvdread presents the numbered VOB files of a title set as one continuous file, so the
    // message names the first and adds an ellipsis. Unlike openTitleSet, a failure here throws.
    DvdFilePtr file(DVDOpenFile(dvd_.get(), number, DVD_READ_TITLE_VOBS));
    if (!file) {
        char name[16];
        std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", number);
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT, std::string("The video files of title set ") + std::to_string(number) +
                                " (" + name + ", ...) of " + quoted(location_.readerPath) +
                                " cannot be opened");
    }
    return file;
}

std::string DiscReader::volumeName() const {
    if (location_.image) {
        // Room for 32 characters and a terminator; the zero fill keeps the text terminated.
        char volume[33] = {};
        unsigned char set[128] = {};
        // The UDF name is tried first; if it is missing or empty, the ISO 9660 name is used.
        if (DVDUDFVolumeInfo(dvd_.get(), volume, sizeof volume, set, sizeof set) == 0 &&
            volume[0] != '\0') {
            return trimmed(volume);
        }
        if (DVDISOVolumeInfo(dvd_.get(), volume, sizeof volume, set, sizeof set) == 0) {
            return trimmed(volume);
        }
        return "";
    }
    const std::filesystem::path folder(location_.videoFolder);
    // A folder source is named after the folder around it: /discs/FILM/VIDEO_TS gives FILM, while
    // /VIDEO_TS gives "" because the root has no name.
    return folder.parent_path().has_filename() ? folder.parent_path().filename().string() : "";
}

}  // namespace enginedvd
