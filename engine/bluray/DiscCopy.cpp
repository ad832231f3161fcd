#include "DiscCopy.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "ClipInfoFile.h"
#include "Disc.h"
#include "DiscScan.h"
#include "EngineError.h"
#include "ImageVolume.h"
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

// The first clip whose stream file holds fewer source packets than its
// clip information says, among the clips the titles play, named with what
// it holds; "" when each is whole. A clip whose information gives no count
// is taken as it is.
std::string shortClip(Disc& disc, const DiscFacts& facts) {
    std::set<std::string> checked;
    for (const TitleFacts& title : facts.titles) {
        for (const ClipFacts& clip : title.clips) {
            if (!checked.insert(clip.id).second) {
                continue;
            }
            const int64_t held = disc.fileSize(clipMember(clip.id)) / kSourcePacketBytes;
            if (held < clip.sourcePackets) {
                return "its clip file " + clip.id + ".m2ts holds " + std::to_string(held) +
                       " of the " + std::to_string(clip.sourcePackets) +
                       " source packets its clip information gives";
            }
        }
    }
    return "";
}

// Why the image at path is cut short of its volume; "" for a whole image
// and for anything that is no plain file (a disc folder).
std::string imageCut(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return enginecommon::incompleteImageReason(path);
    }
    return "";
}

// What of the opened disc is missing: what scanDisc finds wrong over every
// play list (every play list is copied, so every one is checked: short menu
// loops and duplicates too), else a clip file cut short; "" when it is whole.
std::string missingOf(Disc& disc) {
    const DiscFacts facts = scanDisc(disc, TitleFilter{false, 0});
    std::string problems;
    for (const std::string& problem : facts.problems) {
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    return problems.empty() ? shortClip(disc, facts) : problems;
}

// Judges the finished copy in partialFolder as the disc was judged before
// copying: a disc that changed while it was read (a clip file cut short
// meanwhile) gives files each faithful to what was read that together are
// no whole disc.
void judgeCopy(const std::string& source, const fs::path& root, bool image,
               const std::string& partialFolder) {
    const std::string copy =
        image ? (fs::path(partialFolder) / root.filename()).string() : partialFolder;
    std::string missing = imageCut(copy);
    if (missing.empty()) {
        try {
            Disc disc(copy);
            missing = missingOf(disc);
        } catch (const enginecommon::EngineError& e) {
            missing = e.what();
        }
    }
    if (!missing.empty()) {
        throw enginecommon::EngineError(ERR_END_OF_DATA,
                                        "The disc \"" + source +
                                            "\" changed while it was copied: its copy is "
                                            "incomplete (" +
                                            missing + "); the copy is not kept");
    }
}

}  // namespace

std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const enginecommon::CopyControl& control) {
    // A damaged disc is not copied: its copy would be faithful, but not the
    // whole disc.
    const auto refuse = [&](const std::string& missing) {
        if (!missing.empty()) {
            throw enginecommon::EngineError(ERR_END_OF_DATA, "The disc \"" + source +
                                                                 "\" is incomplete: " + missing +
                                                                 "; it is not copied");
        }
    };
    refuse(imageCut(source));
    Disc disc(source);
    const fs::path root(disc.location().root);
    const bool image = disc.location().image;
    if (!image) {
        enginecommon::refuseDestinationInside(
            {(root / "BDMV").string(), (root / "CERTIFICATE").string()}, destination);
    }
    disc.refuseProtected();
    refuse(missingOf(disc));
    std::vector<enginecommon::FileToCopy> files;
    if (image) {
        files.push_back({root.string(), root.filename().string()});
    } else {
        collect(root, "BDMV", &files);
        collect(root, "CERTIFICATE", &files);
    }
    return enginecommon::copyVerified(
        files, destination, control,
        [&](const std::string& partialFolder) { judgeCopy(source, root, image, partialFolder); });
}

}  // namespace enginebluray
