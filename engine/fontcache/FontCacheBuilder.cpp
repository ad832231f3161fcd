/*
 * Loads one fontconfig configuration file into an FcConfig created for the call, has fontconfig
 * scan its font folders and write their caches, then tries to load each folder's cache to see that
 * it was really written. The steps build on each other: parsing fills the configuration, and the
 * build and the check both work from it. A step that fails throws EngineError, and the holders
 * release the fontconfig objects on the way out.
 */
#include "FontCacheBuilder.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <memory>

#include "TarvoErrors.h"

namespace narvel {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const {
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
    }
};
using ConfigHolder = std::unique_ptr<FcConfig, ConfigDeleter>;

struct StrListDeleter {
    void operator()(FcStrList* list) const {
        if (list != nullptr) {
            FcStrListDone(list);
        }
    }
};
using StrListHolder = std::unique_ptr<FcStrList, StrListDeleter>;

// A cache from FcDirCacheLoad stays referenced until it is given back with FcDirCacheUnload.
struct CacheDeleter {
    void operator()(FcCache* cache) const {
        if (cache != nullptr) {
            FcDirCacheUnload(cache);
        }
    }
};
using CacheHolder = std::unique_ptr<FcCache, CacheDeleter>;

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// does not.
bool isFolder(const FcChar8* path) {
    struct stat info {};
    return ::stat(reinterpret_cast<const char*>(path), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first existing font folder that still has no cache fontconfig can
// load, or "" when every one has: building the fonts writes the caches but
// does not say whether any cache folder took them.
std::string folderWithoutCache(FcConfig* config) {
    StrListHolder folders(FcConfigGetFontDirs(config));
    if (!folders) {
        return std::string();
    }
    // The names belong to the list and are not freed here; the one returned below is copied into a
    // std::string before the list is released.
    while (FcChar8* folder = FcStrListNext(folders.get())) {
        // A configuration may name folders that do not exist. They can have no cache, so without
        // this test they would be reported as failures.
        if (!isFolder(folder)) {
            continue;
        }
        CacheHolder cache(FcDirCacheLoad(folder, config, nullptr));
        if (!cache) {
            return reinterpret_cast<const char*>(folder);
        }
    }
    return std::string();
}

}  // namespace

void buildFontCache(const std::string& path) {
    struct stat info {};
    // Testing first keeps a missing file (ERR_NOT_FOUND) apart from a malformed one
    // (ERR_BAD_FORMAT). Folders and other paths that are not regular files count as missing.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw enginecommon::EngineError(ERR_NOT_FOUND,
                                        "The font configuration \"" + path + "\" does not exist");
    }
    ConfigHolder config(FcConfigCreate());
    if (!config) {
        throw enginecommon::EngineError(ERR_NO_MEMORY, "No enough memory");
    }
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    // FcTrue makes a file that cannot be opened a failure, which also covers one that disappears
    // after the stat above.
    if (!FcConfigParseAndLoad(config.get(), file, FcTrue)) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                        "The font configuration \"" + path + "\" cannot be read");
    }
    if (!FcConfigBuildFonts(config.get())) {
        throw enginecommon::EngineError(ERR_UNEXPECTED,
                                        "The fonts of \"" + path + "\" cannot be built");
    }
    // This has to follow the build: before it, a folder whose cache is merely still to be written
    // would be taken for a failure.
    const std::string missing = folderWithoutCache(config.get());
    if (!missing.empty()) {
        throw enginecommon::EngineError(
            ERR_SYSTEM_CALL,
            "No cache folder of \"" + path + "\" took the cache of \"" + missing + "\"");
    }
}

}  // namespace narvel
