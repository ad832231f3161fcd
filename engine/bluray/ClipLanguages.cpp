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

}  // namespace

void tagClipLanguages(const std::string& path, AVFormatContext* input) {
    const std::string root = discRootOf(path);
    const std::string id = clipIdOf(path);
    if (input == nullptr || root.empty() || id.empty()) {
        return;
    }
    std::map<int, std::string> languages;
    try {
        Disc disc(root);
        for (const std::string& member : clipInfoMembers(id)) {
            try {
                languages = clipStreamLanguages(disc.readFile(member));
                break;
            } catch (const enginecommon::EngineError&) {
                // the backup copy is tried next
            }
        }
    } catch (const enginecommon::EngineError&) {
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
