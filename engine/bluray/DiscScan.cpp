#include "DiscScan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "AVBased/avbase_types.h"
#include "ClipInfoFile.h"
#include "CodecNames.h"
#include "EngineError.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace enginebluray {
namespace {

using enginecommon::EngineError;

constexpr double kTicks = 90000.0;  // libbluray's clock
constexpr const char* kPlaylistFolder = "BDMV/PLAYLIST";
constexpr const char* kStreamFolder = "BDMV/STREAM";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The number of a play list file "NNNNN.mpls"; false for other names.
bool playlistNumber(const std::string& name, unsigned* number) {
    if (name.size() != 10 || !endsWith(name, ".mpls")) {
        return false;
    }
    unsigned value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(name[i] - '0');
    }
    *number = value;
    return true;
}

std::string playlistName(unsigned number) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u.mpls", number);
    return name;
}

int codecOf(unsigned coding) {
    switch (coding) {
        case BLURAY_STREAM_TYPE_VIDEO_MPEG1:
            return AV_CODEC_ID_MPEG1VIDEO;
        case BLURAY_STREAM_TYPE_VIDEO_MPEG2:
            return AV_CODEC_ID_MPEG2VIDEO;
        case BLURAY_STREAM_TYPE_VIDEO_H264:
            return AV_CODEC_ID_H264;
        case BLURAY_STREAM_TYPE_VIDEO_HEVC:
            return AV_CODEC_ID_HEVC;
        case BLURAY_STREAM_TYPE_VIDEO_VC1:
            return AV_CODEC_ID_VC1;
        case BLURAY_STREAM_TYPE_AUDIO_MPEG1:
        case BLURAY_STREAM_TYPE_AUDIO_MPEG2:
            return AV_CODEC_ID_MP2;
        case BLURAY_STREAM_TYPE_AUDIO_LPCM:
            return AV_CODEC_ID_PCM_BLURAY;
        case BLURAY_STREAM_TYPE_AUDIO_AC3:
            return AV_CODEC_ID_AC3;
        case BLURAY_STREAM_TYPE_AUDIO_DTS:
        case BLURAY_STREAM_TYPE_AUDIO_DTSHD:
        case BLURAY_STREAM_TYPE_AUDIO_DTSHD_MASTER:
        case BLURAY_STREAM_TYPE_AUDIO_DTSHD_SECONDARY:
            return AV_CODEC_ID_DTS;
        case BLURAY_STREAM_TYPE_AUDIO_TRUHD:
            return AV_CODEC_ID_TRUEHD;
        case BLURAY_STREAM_TYPE_AUDIO_AC3PLUS:
        case BLURAY_STREAM_TYPE_AUDIO_AC3PLUS_SECONDARY:
            return AV_CODEC_ID_EAC3;
        case BLURAY_STREAM_TYPE_SUB_PG:
            return AV_CODEC_ID_HDMV_PGS_SUBTITLE;
        case BLURAY_STREAM_TYPE_SUB_TEXT:
            return AV_CODEC_ID_HDMV_TEXT_SUBTITLE;
        default:
            return AV_CODEC_ID_NONE;
    }
}

int channelsOf(unsigned format) {
    switch (format) {
        case BLURAY_AUDIO_FORMAT_MONO:
            return 1;
        case BLURAY_AUDIO_FORMAT_STEREO:
            return 2;
        case BLURAY_AUDIO_FORMAT_MULTI_CHAN:
        case BLURAY_AUDIO_FORMAT_COMBO:
            return 6;
        default:
            return 0;
    }
}

int sampleRateOf(unsigned rate) {
    switch (rate) {
        case BLURAY_AUDIO_RATE_48:
            return 48000;
        case BLURAY_AUDIO_RATE_96:
        case BLURAY_AUDIO_RATE_96_COMBO:
            return 96000;
        case BLURAY_AUDIO_RATE_192:
        case BLURAY_AUDIO_RATE_192_COMBO:
            return 192000;
        default:
            return 0;
    }
}

void addStreams(const BLURAY_STREAM_INFO* streams, unsigned count, int type,
                std::vector<StreamFacts>* out) {
    for (unsigned i = 0; i < count; ++i) {
        const BLURAY_STREAM_INFO& s = streams[i];
        StreamFacts f;
        f.pid = s.pid;
        f.type = type;
        f.coding = s.coding_type;
        const char* codec = enginecommon::CodecNameForId(codecOf(s.coding_type), 0);
        f.codec = codec != nullptr ? codec : "";
        f.language.assign(reinterpret_cast<const char*>(s.lang),
                          strnlen(reinterpret_cast<const char*>(s.lang), 3));
        if (type == AVBased::STREAM_TYPE_AUDIO) {
            f.channels = channelsOf(s.format);
            f.sampleRate = sampleRateOf(s.rate);
        }
        out->push_back(f);
    }
}

// What the scan keeps of a clip's information.
struct ClipInfo {
    uint32_t start = 0;    // where its pictures start, 45 kHz
    uint32_t packets = 0;  // its stream file's source packets; 0 not given
};

// The source packets the clip information in bytes gives; 0 when it gives
// none it can be read for: the clip is then taken as it is.
uint32_t sourcePacketsOf(const std::string& bytes) {
    try {
        return clipSourcePackets(bytes);
    } catch (const EngineError&) {
        return 0;
    }
}

class Scan {
public:
    Scan(Disc& disc, const ScanProgress& progress) : disc_(disc), progress_(progress) {}

    void tell(int stage, unsigned percent) {
        if (progress_ && !progress_(stage, percent)) {
            progress_(kStageCancelled, 100);
            throw EngineError(ERR_BAD_STATE, "The loading of the Blu-ray disc \"" +
                                                 disc_.location().root + "\" was cancelled");
        }
    }

    // What the clip information of a clip gives: where its pictures start
    // (45 kHz) and the source packets of its stream file; false (with the
    // reason in *problem) when it cannot be read.
    bool clipInfo(const std::string& id, ClipInfo* info, std::string* problem) {
        auto found = infos_.find(id);
        if (found == infos_.end()) {
            ClipInfo value;
            // A damaged or missing file is read from the disc's backup copy.
            std::string first;
            for (const std::string& member : clipInfoMembers(id)) {
                try {
                    const std::string bytes = disc_.readFile(member);
                    value.start = clipPresentationStart(bytes);
                    value.packets = sourcePacketsOf(bytes);
                    first.clear();
                    break;
                } catch (const EngineError& e) {
                    first = first.empty() ? e.what() : first;
                }
            }
            const std::string reason = first.empty() ? "" : first + "; nor can its backup copy";
            found = infos_.emplace(id, std::make_pair(value, reason)).first;
        }
        *info = found->second.first;
        *problem = found->second.second;
        return problem->empty();
    }

    // The title of a play list, or false with the reason it is left out.
    bool title(uint32_t index, TitleFacts* out, std::string* problem) {
        TitleInfoPtr info(bd_get_title_info(disc_.handle(), index, 0));
        if (!info) {
            *problem = "cannot be read";
            return false;
        }
        out->playlist = info->playlist;
        out->playlistName = playlistName(info->playlist);
        out->duration = info->duration / kTicks;
        for (uint32_t i = 0; i < info->clip_count; ++i) {
            const BLURAY_CLIP_INFO& c = info->clips[i];
            ClipFacts clip;
            clip.id.assign(c.clip_id, strnlen(c.clip_id, sizeof c.clip_id));
            if (!disc_.fileExists(clipMember(clip.id))) {
                *problem = "its clip file " + clip.id + ".m2ts is missing";
                return false;
            }
            ClipInfo clipInfo;
            if (!this->clipInfo(clip.id, &clipInfo, problem)) {
                *problem =
                    "the information of its clip " + clip.id + " cannot be read (" + *problem + ")";
                return false;
            }
            clip.path = discFilePath(disc_.location(), clipMember(clip.id));
            const double start = clipInfo.start / kClipTicksPerSecond;
            clip.in = std::max(0.0, c.in_time / kTicks - start);
            clip.out = std::max(clip.in, c.out_time / kTicks - start);
            clip.sourcePackets = clipInfo.packets;
            clip.titleStart = c.start_time / kTicks;
            addStreams(c.video_streams, c.video_stream_count, AVBased::STREAM_TYPE_VIDEO,
                       &clip.streams);
            addStreams(c.audio_streams, c.audio_stream_count, AVBased::STREAM_TYPE_AUDIO,
                       &clip.streams);
            addStreams(c.pg_streams, c.pg_stream_count, AVBased::STREAM_TYPE_SUBTITLE,
                       &clip.streams);
            out->clips.push_back(std::move(clip));
        }
        for (uint32_t i = 0; i < info->chapter_count; ++i) {
            out->chapters.push_back(
                {info->chapters[i].start / kTicks, info->chapters[i].duration / kTicks});
        }
        if (out->clips.empty()) {
            *problem = "it plays no clip";
            return false;
        }
        return true;
    }

private:
    Disc& disc_;
    const ScanProgress& progress_;
    std::map<std::string, std::pair<ClipInfo, std::string>> infos_;
};

}  // namespace

DiscFacts scanDisc(Disc& disc, const TitleFilter& filter, const ScanProgress& progress) {
    Scan scan(disc, progress);
    scan.tell(kStageStart, 0);
    DiscFacts facts;
    facts.name = disc.name();
    facts.protection = disc.protection();
    scan.tell(kStageDiscType, 100);

    // Every play list libbluray reads; the others are damaged.
    std::set<unsigned> readable;
    const uint32_t all = bd_get_titles(disc.handle(), TITLES_ALL, 0);
    for (uint32_t i = 0; i < all; ++i) {
        TitleInfoPtr info(bd_get_title_info(disc.handle(), i, 0));
        if (info) {
            readable.insert(info->playlist);
        }
    }
    for (const std::string& name : disc.folder(kPlaylistFolder)) {
        unsigned number = 0;
        if (playlistNumber(name, &number) && readable.count(number) == 0) {
            facts.problems.push_back("The play list " + name +
                                     " cannot be read (it is damaged); it is left out");
        }
    }
    if (readable.empty()) {
        const std::string incomplete = incompleteFolder(disc.location());
        throw EngineError(ERR_BAD_FORMAT, !incomplete.empty()
                                              ? incomplete
                                              : "The Blu-ray disc \"" + disc.location().root +
                                                    "\" holds no play list that can be read");
    }
    scan.tell(kStagePlaylists, 100);

    const uint8_t flags = filter.skipDuplicates ? TITLES_RELEVANT : TITLES_ALL;
    const uint32_t count = bd_get_titles(disc.handle(), flags, filter.minSeconds);
    const int mainIndex = bd_get_main_title(disc.handle());
    for (uint32_t i = 0; i < count; ++i) {
        TitleFacts title;
        std::string problem;
        if (!scan.title(i, &title, &problem)) {
            TitleInfoPtr info(bd_get_title_info(disc.handle(), i, 0));
            if (!info) {
                facts.problems.push_back("The play list of title index " + std::to_string(i) +
                                         " cannot be read");
                continue;
            }
            title.clips.clear();
            title.chapters.clear();
            title.problem = problem;
            facts.problems.push_back("The title of the play list " + title.playlistName +
                                     " cannot be played: " + problem);
        }
        title.main = static_cast<int>(i) == mainIndex;
        facts.titles.push_back(std::move(title));
        scan.tell(kStageClipInfo, count > 0 ? (i + 1) * 100 / count : 100);
    }
    std::stable_sort(facts.titles.begin(), facts.titles.end(),
                     [](const TitleFacts& a, const TitleFacts& b) {
                         return a.main != b.main ? a.main : a.playlist < b.playlist;
                     });

    std::vector<std::string> files;
    for (const std::string& name : disc.folder(kStreamFolder)) {
        if (endsWith(name, ".m2ts")) {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
        facts.streamFiles.push_back(
            discFilePath(disc.location(), std::string(kStreamFolder) + "/" + name));
    }
    scan.tell(kStageCompleted, 100);
    return facts;
}

}  // namespace enginebluray
