#include "ClipLanguages.h"

#include <map>

#include "ClipInfoFile.h"
#include "Disc.h"
#include "EngineError.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace enginebluray {
namespace {

constexpr const char* kClipSuffix = ".m2ts";

// "00001" of ".../BDMV/STREAM/00001.m2ts"; "" for other names.
std::string clipIdOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t suffix = std::char_traits<char>::length(kClipSuffix);
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kClipSuffix) != 0) {
        return "";
    }
    return name.substr(0, name.size() - suffix);
}

// What read(clip information bytes) gives for the clip file at path, from
// the clip's information or else its backup copy; false when neither can be
// read or the path names no clip of a disc.
template <class Value, class Read>
bool readClipInfo(const std::string& path, Read read, Value* value) {
    const std::string root = discRootOf(path);
    const std::string id = clipIdOf(path);
    if (root.empty() || id.empty()) {
        return false;
    }
    try {
        Disc disc(root);
        for (const std::string& member : clipInfoMembers(id)) {
            try {
                *value = read(disc.readFile(member));
                return true;
            } catch (const enginecommon::EngineError&) {
                // the backup copy is tried next
            }
        }
    } catch (const enginecommon::EngineError&) {
    }
    return false;
}

}  // namespace

double clipStartSeconds(const std::string& path) {
    uint32_t ticks = 0;
    return readClipInfo(path, clipPresentationStart, &ticks) ? ticks / kClipTicksPerSecond : -1.0;
}

void tagClipLanguages(const std::string& path, AVFormatContext* input) {
    std::map<int, std::string> languages;
    if (input == nullptr || !readClipInfo(path, clipStreamLanguages, &languages)) {
        return;
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* st = input->streams[i];
        const auto found = languages.find(st->id);
        if (found != languages.end() &&
            av_dict_get(st->metadata, "language", nullptr, 0) == nullptr) {
            av_dict_set(&st->metadata, "language", found->second.c_str(), 0);
        }
    }
}

}  // namespace enginebluray
