#include "DvdCopy.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "DiscLocation.h"
#include "DiscReader.h"
#include "DvdHandles.h"
#include "DvdScan.h"
#include "EngineError.h"
#include "ImageVolume.h"
#include "ScrambleCheck.h"
#include "TarvoErrors.h"

namespace enginedvd {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The AUDIO_TS folder beside a folder disc's VIDEO_TS, however its name is
// cased; empty when there is none.
fs::path audioFolderOf(const DiscLocation& location) {
    std::error_code error;
    const fs::path root = fs::path(location.videoFolder).parent_path();
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && strcasecmp(it->path().filename().c_str(), "AUDIO_TS") == 0) {
            return it->path();
        }
    }
    return {};
}

// The files a copy of location takes, in a stable order, with every folder
// it makes (the disc's AUDIO_TS, which players may look for, also when it is
// empty, as it mostly is).
std::vector<enginecommon::FileToCopy> filesOf(const DiscLocation& location) {
    std::vector<enginecommon::FileToCopy> files;
    if (location.image) {
        const fs::path image(location.readerPath);
        files.push_back({image.string(), image.filename().string()});
        return files;
    }
    std::error_code error;
    const fs::path video(location.videoFolder);
    const auto addFolder = [&](const fs::path& folder, const fs::path& below) {
        files.push_back({"", below.string(), true});
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                entries.push_back(it->path());
            }
        }
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            files.push_back({entry.string(), (below / entry.filename()).string()});
        }
    };
    addFolder(video, "VIDEO_TS");
    const fs::path audio = audioFolderOf(location);
    if (!audio.empty()) {
        addFolder(audio, "AUDIO_TS");
    }
    return files;
}

// What of the disc's title sets is missing: a set's information, the end
// of its VOB files; "" when nothing is.
std::string missingPart(const DiscReader& reader, const DiscFacts& facts) {
    for (const TitleSetFacts& set : facts.titleSets) {
        if (!set.offered) {
            continue;
        }
        if (!set.problem().empty()) {
            return set.problem();
        }
        uint32_t sectors = 0;
        for (int position : set.titles) {
            for (const ChapterFacts& chapter : facts.titles[position].chapters) {
                for (const CellFacts& cell : chapter.cells) {
                    sectors = std::max(sectors, cell.lastSector + 1);
                }
            }
        }
        DvdFilePtr vobs;
        try {
            vobs = reader.openTitleVobs(set.number);
        } catch (const enginecommon::EngineError& e) {
            return "the VOB files of title set " + std::to_string(set.number) +
                   " cannot be opened (" + e.what() + ")";
        }
        const ssize_t held = DVDFileSize(vobs.get());
        if (held >= 0 && uint32_t(held) < sectors) {
            return "the VOB files of title set " + std::to_string(set.number) + " hold " +
                   std::to_string(held) + " of the " + std::to_string(sectors) +
                   " sectors its titles play";
        }
    }
    return "";
}

// What of the disc at location is missing: the end of an image, a title
// set's information, the end of its VOB files; "" when nothing is.
// scrambled, when given, is told whether the disc is scrambled (left as it
// is for an image cut short, which is not read further).
std::string missingOf(const DiscLocation& location, bool* scrambled = nullptr) {
    if (location.image) {
        const std::string cut = enginecommon::incompleteImageReason(location.readerPath);
        if (!cut.empty()) {
            return cut;
        }
    }
    const DiscReader reader(location);
    const DiscFacts facts = scanDisc(reader);
    if (scrambled != nullptr) {
        *scrambled = isDiscScrambled(reader, facts);
    }
    return missingPart(reader, facts);
}

// Refuses a scrambled disc, and a damaged one: a copy of it would be
// faithful, but not the whole disc.
void refuseScrambledOrIncomplete(const DiscLocation& location) {
    bool scrambled = false;
    const std::string missing = missingOf(location, &scrambled);
    if (scrambled) {
        throw enginecommon::EngineError(ERR_BAD_STATE, "The disc " + quoted(location.readerPath) +
                                                           " is scrambled (CSS): it is not copied");
    }
    if (!missing.empty()) {
        throw enginecommon::EngineError(ERR_END_OF_DATA, "The disc " + quoted(location.readerPath) +
                                                             " is incomplete: " + missing +
                                                             "; it is not copied");
    }
}

// Judges the finished copy of location in partialFolder as the disc was
// judged before copying: a disc that changed while it was read (a VOB file
// cut short meanwhile) gives files each faithful to what was read that
// together are no whole disc.
void judgeCopy(const DiscLocation& location, const std::string& partialFolder) {
    std::string missing;
    try {
        DiscLocation copy = locateDisc(
            location.image
                ? (fs::path(partialFolder) / fs::path(location.readerPath).filename()).string()
                : partialFolder);
        copy.onlyTitleSet = location.onlyTitleSet;
        missing = missingOf(copy);
    } catch (const enginecommon::EngineError& e) {
        missing = e.what();
    }
    if (!missing.empty()) {
        throw enginecommon::EngineError(
            ERR_END_OF_DATA, "The disc " + quoted(location.readerPath) +
                                 " changed while it was copied: its copy is incomplete (" +
                                 missing + "); the copy is not kept");
    }
}

}  // namespace

int64_t discCopySize(const std::string& source) {
    int64_t total = 0;
    std::error_code error;
    for (const enginecommon::FileToCopy& file : filesOf(locateDisc(source))) {
        if (file.folder) {
            continue;
        }
        const auto size = fs::file_size(file.source, error);
        total += error ? 0 : static_cast<int64_t>(size);
    }
    return total;
}

std::vector<std::string> copyDisc(const std::string& source, const std::string& destination,
                                  const DiscCopyControl& control) {
    const DiscLocation location = locateDisc(source);
    if (!location.image) {
        // The folders copied; an AUDIO_TS the disc lacks is never written
        // into either.
        const fs::path video(location.videoFolder);
        const fs::path audio = audioFolderOf(location);
        enginecommon::refuseDestinationInside(
            {video.string(), (audio.empty() ? video.parent_path() / "AUDIO_TS" : audio).string()},
            destination);
    }
    refuseScrambledOrIncomplete(location);
    std::vector<std::string> written = enginecommon::copyVerified(
        filesOf(location), destination, control,
        [&](const std::string& partialFolder) { judgeCopy(location, partialFolder); });
    logDiscLine(2, "Copied the disc " + quoted(source) + " to " + quoted(destination));
    return written;
}

}  // namespace enginedvd
