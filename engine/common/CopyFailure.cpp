#include "CopyFailure.h"

#include <cerrno>
#include <cstring>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

// Why nothing can be written where the copy goes, for an error met while
// creating, writing or renaming; "" for other errors and for reading.
std::string writeBlockedBy(const std::string& doing, int error) {
    if (doing == "read" || doing == "open") {
        return "";
    }
    switch (error) {
        case EROFS:
            return "; the destination's file system is read-only";
        case EACCES:
            return "; the destination's folder does not let this user write in it";
        case EPERM:
            return "; the destination's folder does not let anything be written in it (it may "
                   "be immutable)";
        default:
            return "";
    }
}

}  // namespace

std::string quotedPath(const std::string& path) {
    return "\"" + path + "\"";
}

void systemError(const std::string& doing, const std::string& path, int error) {
    std::string text = "Cannot " + doing + " " + quotedPath(path) + ": " + std::strerror(error) +
                       " (errno " + std::to_string(error) + ")";
    if (error == ENOSPC || error == EDQUOT) {
        text += "; the destination's disk is full";
    }
    throw EngineError(ERR_SYSTEM_CALL, text + writeBlockedBy(doing, error));
}

void tampered(const std::string& what) {
    throw EngineError(ERR_BAD_FORMAT, what + "; the copy is not kept");
}

}  // namespace enginecommon
