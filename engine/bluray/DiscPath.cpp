#include "DiscPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

namespace enginebluray {
namespace {

using enginecommon::EngineError;

bool statPath(const std::string& path, struct stat* info) {
    return ::stat(path.c_str(), info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return statPath(path, &info) && S_ISDIR(info.st_mode);
}

std::string lastName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

[[noreturn]] void bdavRefused(const std::string& path) {
    throw EngineError(ERR_BAD_FORMAT, "\"" + path +
                                          "\" is a Blu-ray recording (BDAV); only Blu-ray "
                                          "movie discs (BDMV) can be read");
}

}  // namespace

DiscLocation locateDisc(const std::string& path) {
    struct stat info {};
    if (path.empty() || !statPath(path, &info)) {
        const int error = path.empty() ? ENOENT : errno;
        throw EngineError(ERR_NOT_FOUND,
                          "The disc \"" + path + "\" cannot be found: " + std::strerror(error));
    }
    if (!S_ISDIR(info.st_mode)) {
        enginecommon::refuseSpecialFile(path);
        return DiscLocation{path, true};
    }
    const std::string name = lastName(path);
    if (name == "BDMV") {
        return DiscLocation{parentOf(path), false};
    }
    if (name == "BDAV") {
        bdavRefused(path);
    }
    if (isFolder(joined(path, "BDMV"))) {
        std::string root = path;
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        return DiscLocation{root, false};
    }
    if (isFolder(joined(path, "BDAV"))) {
        bdavRefused(path);
    }
    throw EngineError(ERR_BAD_FORMAT,
                      "The folder \"" + path + "\" is not a Blu-ray disc: it holds no BDMV folder");
}

std::optional<ImageMember> imageMember(const std::string& path) {
    struct stat info {};
    if (path.empty() || statPath(path, &info)) {
        return std::nullopt;
    }
    std::string prefix = path;
    for (;;) {
        const std::size_t slash = prefix.rfind('/');
        if (slash == std::string::npos || slash == 0) {
            return std::nullopt;
        }
        prefix.resize(slash);
        if (statPath(prefix, &info)) {
            if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
                return std::nullopt;
            }
            std::string member = path.substr(prefix.size() + 1);
            while (!member.empty() && member.front() == '/') {
                member.erase(0, 1);
            }
            if (member.empty()) {
                return std::nullopt;
            }
            return ImageMember{prefix, member};
        }
    }
}

std::string discFilePath(const DiscLocation& disc, const std::string& member) {
    return joined(disc.root, member);
}

std::string discRootOf(const std::string& path) {
    const std::size_t at = path.rfind("/BDMV/");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace enginebluray
