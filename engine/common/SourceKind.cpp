#include "SourceKind.h"

#include <sys/stat.h>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecommon {
namespace {

// What a file of a kind no source may be is, for the message.
const char* kindName(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe (FIFO)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    return "no regular file";
}

}  // namespace

void refuseSpecialFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return;
    }
    throw EngineError(ERR_BAD_PARAM, "\"" + path + "\" is " + kindName(info.st_mode) +
                                         ", not a media file: only files, disc folders and "
                                         "disc drives are read");
}

}  // namespace enginecommon
