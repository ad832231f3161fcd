#include "TitleDamage.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>

#include "DiscReader.h"
#include "TarvoErrors.h"
#include "TitleStream.h"

namespace enginedvd {
namespace {

// The title VOB file of titleSet holding sector (from the start of its first
// file), quoted: its path in a folder, "VIDEO_TS/VTS_nn_k.VOB of "<image>""
// in an image; through byte the sector's place in that file (-1 when the
// files' sizes cannot be told).
std::string vobFileOf(const DiscReader& reader, int titleSet, int64_t sector, int64_t* byte) {
    int64_t offset = sector * kSectorSize;
    int part = 1;
    *byte = -1;
    dvd_stat_t stat{};
    if (DVDFileStat(reader.dvd(), titleSet, DVD_READ_TITLE_VOBS, &stat) == 0) {
        int index = 0;
        while (index + 1 < stat.nr_parts && offset >= stat.parts_size[index]) {
            offset -= stat.parts_size[index];
            ++index;
        }
        part = index + 1;
        *byte = offset;
    }
    char name[16];
    std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", titleSet, part);
    const DiscLocation& location = reader.location();
    if (location.image) {
        return std::string("VIDEO_TS/") + name + " of \"" + location.readerPath + "\"";
    }
    // The file as the folder spells it (discs are written in either case).
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(location.videoFolder, error)) {
        const std::string found = entry.path().filename().string();
        if (strcasecmp(found.c_str(), name) == 0) {
            return "\"" + entry.path().string() + "\"";
        }
    }
    return "\"" + location.videoFolder + "/" + name + "\"";
}

std::string placeText(int64_t byte) {
    return byte >= 0 ? ", the first at byte " + std::to_string(byte) : "";
}

}  // namespace

DamagedTitle::DamagedTitle(const std::string& reason)
    : enginecommon::EngineError(ERR_BAD_FORMAT, reason) {}

void refuseDamagedTitle(const DiscReader& reader, int titleSet, int title,
                        const TitleStream& stream) {
    const std::string ofTitle = "title " + std::to_string(title);
    if (stream.garbledSectors() > 0) {
        int64_t byte = -1;
        const std::string file = vobFileOf(reader, titleSet, stream.firstGarbledSector(), &byte);
        throw DamagedTitle(file + " is damaged: the data of " + ofTitle +
                           " in it is no MPEG program stream (" +
                           std::to_string(stream.garbledSectors()) + " of the " +
                           std::to_string(stream.readSectors()) +
                           " sectors read hold no pack header" + placeText(byte) + ")");
    }
    if (stream.badSectors() > 0) {
        int64_t byte = -1;
        const std::string file = vobFileOf(reader, titleSet, stream.firstBadSector(), &byte);
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT, file + " cannot be read: " + std::to_string(stream.badSectors()) +
                                " sectors of " + ofTitle + " in it could not be read" +
                                placeText(byte));
    }
}

}  // namespace enginedvd
