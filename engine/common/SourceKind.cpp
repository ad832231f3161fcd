/*
 * Checks the kind of a path with stat, which follows links but opens nothing, so a pipe cannot
 * block the check itself. Both functions return silently when stat fails and throw with a name
 * from kindName when the kind is not accepted.
 */
#include "SourceKind.h"

#include <sys/stat.h>

#include <filesystem>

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
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    // Regular files and folders pass both callers' tests, so they do not get here.
    return "no regular file";
}

}  // namespace

void refuseSpecialFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return;
    }
    // Block devices pass here as disc drives, but are refused inside a disc's folder below.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return;
    }
    throw EngineError(ERR_BAD_PARAM, "\"" + path + "\" is " + kindName(info.st_mode) +
                                         ", not a media file: only files, disc folders and "
                                         "disc drives are read");
}

void refuseSpecialFilesIn(const std::string& root, std::initializer_list<const char*> folders) {
    namespace fs = std::filesystem;
    for (const char* name : folders) {
        // An empty name takes root unchanged; joining it would append a separator.
        const fs::path folder = *name == '\0' ? fs::path(root) : fs::path(root) / name;
        // Declared per folder, so a failure in one does not stop the next from being checked.
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            struct stat info {};
            const std::string path = it->path().string();
            if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) ||
                S_ISDIR(info.st_mode)) {
                continue;  // a link that leads nowhere: the library cannot open it either
            }
            throw EngineError(ERR_BAD_PARAM, "\"" + path + "\" is " + kindName(info.st_mode) +
                                                 ", not a file of a disc: a disc's folder is "
                                                 "read only when it holds files and folders");
        }
    }
}

}  // namespace enginecommon
