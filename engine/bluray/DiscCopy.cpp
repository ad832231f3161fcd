#include "DiscCopy.h"

#include <algorithm>
#include <filesystem>

#include "Disc.h"
#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginebluray {
namespace {

namespace fs = std::filesystem;

// root/folder with every folder and file below it, by path, as paths
// relative to root.
void collect(const fs::path& root, const char* folder,
             std::vector<enginecommon::FileToCopy>* files) {
    std::error_code error;
    if (!fs::is_directory(root / folder, error)) {
        return;
    }
    std::vector<enginecommon::FileToCopy> found{{"", folder, true}};
    for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end;
         it.increment(error)) {
        const bool isFolder = it->is_directory(error);
        if (isFolder || it->is_regular_file(error)) {
            found.push_back(
                {it->path().string(), fs::relative(it->path(), root, error).string(), isFolder});
        }
    }
    if (error) {
        throw enginecommon::EngineError(
            ERR_SYSTEM_CALL,
            "Cannot list the files of \"" + (root / folder).string() + "\": " + error.message());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.relative < b.relative; });
    files->insert(files->end(), found.begin(), found.end());
}

}  // namespace

std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const enginecommon::CopyControl& control) {
    const Disc disc(source);
    disc.refuseProtected();
    std::vector<enginecommon::FileToCopy> files;
    const fs::path root(disc.location().root);
    if (disc.location().image) {
        files.push_back({root.string(), root.filename().string()});
    } else {
        collect(root, "BDMV", &files);
        collect(root, "CERTIFICATE", &files);
    }
    return enginecommon::copyVerified(files, destination, control);
}

}  // namespace enginebluray
