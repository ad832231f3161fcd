/*
 * Decides from the file system alone what kind of DVD source a path names. locateDisc sends
 * folders and IFO or BUP files through folderSource, which checks the video folder before filling
 * in the result, and treats any other file as an image without looking at its contents. Failures
 * are thrown as EngineError with the path in the message.
 */
#include "DiscLocation.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

namespace enginedvd {
namespace {

namespace fs = std::filesystem;

bool sameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The entry of folder named name ignoring case; "" when there is none.
std::string findEntry(const fs::path& folder, const char* name) {
    std::error_code error;
    // The error_code forms do not throw: a folder that cannot be read ends the loop and gives "",
    // just like one without the entry. If two names differ only in case, the first one listed is
    // returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (sameName(it->path().filename().string(), name)) {
            return it->path().string();
        }
    }
    return "";
}

void checkVideoFolder(const fs::path& videoFolder) {
    std::error_code error;
    if (fs::is_empty(videoFolder, error)) {
        throw enginecommon::EngineError(
            ERR_BAD_FORMAT, "The VIDEO_TS folder " + quoted(videoFolder.string()) + " is empty");
    }
    // Either file is enough, as the BUP is the backup copy of the IFO.
    if (findEntry(videoFolder, "VIDEO_TS.IFO").empty() &&
        findEntry(videoFolder, "VIDEO_TS.BUP").empty()) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                        "The VIDEO_TS folder " + quoted(videoFolder.string()) +
                                            " holds no VIDEO_TS.IFO: it is no DVD-Video folder");
    }
}

DiscLocation folderSource(const fs::path& videoFolder) {
    checkVideoFolder(videoFolder);
    DiscLocation location;
    location.videoFolder = videoFolder.string();
    // libdvdread finds the files in the folder itself, whatever its name.
    location.readerPath = videoFolder.string();
    return location;
}

}  // namespace

int titleSetOfIfoName(const std::string& fileName) {
    if (sameName(fileName, "VIDEO_TS.IFO")) {
        return 0;
    }
    // VTS_nn_0.IFO
    if (fileName.size() != 12 || strncasecmp(fileName.c_str(), "VTS_", 4) != 0 ||
        strcasecmp(fileName.c_str() + 6, "_0.IFO") != 0 || !std::isdigit(uint8_t(fileName[4])) ||
        !std::isdigit(uint8_t(fileName[5]))) {
        return -1;
    }
    // Both characters were checked to be digits: VTS_07_0.IFO gives 7. VTS_00_0.IFO is refused,
    // because 0 is the answer for VIDEO_TS.IFO.
    const int number = (fileName[4] - '0') * 10 + (fileName[5] - '0');
    return number >= 1 && number <= 99 ? number : -1;
}

DiscLocation locateDisc(const std::string& path) {
    std::error_code error;
    const fs::path given = fs::absolute(fs::path(path), error).lexically_normal();
    const fs::file_status status = fs::status(given, error);
    // An empty path has its own test, so the outcome does not hang on what fs::absolute makes of
    // it.
    if (path.empty() || !fs::exists(status)) {
        throw enginecommon::EngineError(ERR_NOT_FOUND, quoted(path) + " does not exist");
    }
    fs::path cleaned = given;
    // Without this step "/discs/VIDEO_TS/" would have an empty file name and miss the comparison
    // with VIDEO_TS below.
    if (!cleaned.has_filename()) {
        cleaned = cleaned.parent_path();  // a trailing "/"
    }
    if (fs::is_directory(status)) {
        if (sameName(cleaned.filename().string(), "VIDEO_TS")) {
            return folderSource(cleaned);
        }
        const std::string inside = findEntry(cleaned, "VIDEO_TS");
        // The search matches names only, so a plain file called VIDEO_TS has to be ruled out here.
        if (inside.empty() || !fs::is_directory(inside, error)) {
            throw enginecommon::EngineError(
                ERR_NOT_FOUND, "The folder " + quoted(path) + " holds no VIDEO_TS folder");
        }
        return folderSource(inside);
    }
    const std::string name = cleaned.filename().string();
    const std::string extension = cleaned.extension().string();
    if (sameName(extension, ".IFO") || sameName(extension, ".BUP")) {
        // The extension is swapped so that a backup counts as its IFO: VTS_02_0.BUP gives title
        // set 2.
        const int set = titleSetOfIfoName(fs::path(name).replace_extension(".IFO").string());
        if (set < 0) {
            throw enginecommon::EngineError(
                ERR_NOT_FOUND,
                quoted(path) + " is neither VIDEO_TS.IFO nor the IFO of a title set");
        }
        // The parent folder is checked like one chosen directly, but it need not be named
        // VIDEO_TS. For VIDEO_TS.IFO the set is 0, which offers the whole disc.
        DiscLocation location = folderSource(cleaned.parent_path());
        location.onlyTitleSet = set;
        return location;
    }
    enginecommon::refuseSpecialFile(cleaned.string());
    DiscLocation location;
    location.readerPath = cleaned.string();
    location.image = true;
    return location;
}

}  // namespace enginedvd
