#include "DvdScan.h"

#include <algorithm>
#include <cstring>

#include "CodecNames.h"
#include "DvdHandles.h"
#include "TarvoErrors.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace enginedvd {
namespace {

int fromBcd(uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0f);
}

double seconds(const dvd_time_t& time) {
    return dvdTimeSeconds(time.hour, time.minute, time.second, time.frame_u);
}

std::string languageOf(uint16_t code) {
    const char first = static_cast<char>(code >> 8);
    const char second = static_cast<char>(code & 0xff);
    if (first < 'a' || first > 'z' || second < 'a' || second > 'z') {
        return "";
    }
    return std::string{first, second};
}

VideoFacts videoFacts(const video_attr_t& attr) {
    VideoFacts video;
    video.codec = enginecommon::CodecNameForId(
        attr.mpeg_version == 0 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO, 0);
    const bool pal = attr.video_format == 1;
    video.frameRateNum = pal ? 25 : 30000;
    video.frameRateDen = pal ? 1 : 1001;
    video.height = pal ? 576 : 480;
    // The resolution code is the three bits libdvdread splits over
    // unknown1, bit_rate and the high bit of picture_size: 720, 704 or 352
    // wide, and for code 3 half the height.
    const int resolution = (attr.unknown1 << 2) | (attr.bit_rate << 1) | (attr.picture_size >> 1);
    static const int kWidths[] = {720, 704, 352, 352};
    video.width = kWidths[resolution & 3];
    if (resolution == 3) {
        video.height /= 2;
    }
    video.wide = attr.display_aspect_ratio == 3;
    return video;
}

// The codec name and stream id base of a title set's audio format; false
// for formats a program stream cannot carry here (SDDS).
bool audioFormat(unsigned format, std::string* codec, int* base) {
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (format) {
        case 0:
            id = AV_CODEC_ID_AC3;
            *base = kAc3StreamBase;
            break;
        case 2:
        case 3:
            id = AV_CODEC_ID_MP2;
            *base = kMpegAudioStreamBase;
            break;
        case 4:
            id = AV_CODEC_ID_PCM_DVD;
            *base = kLpcmStreamBase;
            break;
        case 6:
            id = AV_CODEC_ID_DTS;
            *base = kDtsStreamBase;
            break;
        default:
            return false;
    }
    *codec = enginecommon::CodecNameForId(id, 0);
    return true;
}

std::vector<AudioFacts> audioFacts(const vtsi_mat_t& mat, const pgc_t& pgc) {
    std::vector<AudioFacts> streams;
    const int count = std::min<int>(mat.nr_of_vts_audio_streams, 8);
    for (int i = 0; i < count; ++i) {
        const uint16_t control = pgc.audio_control[i];
        const audio_attr_t& attr = mat.vts_audio_attr[i];
        AudioFacts audio;
        int base = 0;
        if (!(control & 0x8000) || !audioFormat(attr.audio_format, &audio.codec, &base)) {
            continue;
        }
        audio.streamId = base + ((control >> 8) & 0x07);
        audio.channels = attr.channels + 1;
        audio.sampleRate = attr.sample_frequency == 1 ? 96000 : 48000;
        audio.language = attr.lang_type == 1 ? languageOf(attr.lang_code) : "";
        streams.push_back(audio);
    }
    return streams;
}

std::vector<SubtitleFacts> subtitleFacts(const vtsi_mat_t& mat, const pgc_t& pgc, bool wide) {
    std::vector<SubtitleFacts> streams;
    const int count = std::min<int>(mat.nr_of_vts_subp_streams, 32);
    for (int i = 0; i < count; ++i) {
        const uint32_t control = pgc.subp_control[i];
        if (!(control & 0x80000000u)) {
            continue;
        }
        // The stream shown with 4:3 video, or the wide one with 16:9.
        const int number = wide ? (control >> 16) & 0x1f : (control >> 24) & 0x1f;
        SubtitleFacts subtitle;
        subtitle.streamId = kSubpictureStreamBase + number;
        const subp_attr_t& attr = mat.vts_subp_attr[i];
        subtitle.language = attr.type == 1 ? languageOf(attr.lang_code) : "";
        streams.push_back(subtitle);
    }
    return streams;
}

const pgc_t* programChain(const ifo_handle_t& ifo, int pgcn) {
    const pgcit_t* table = ifo.vts_pgcit;
    if (pgcn < 1 || pgcn > table->nr_of_pgci_srp || table->pgci_srp == nullptr) {
        return nullptr;
    }
    const pgc_t* pgc = table->pgci_srp[pgcn - 1].pgc;
    if (pgc == nullptr || pgc->program_map == nullptr || pgc->cell_playback == nullptr) {
        return nullptr;
    }
    return pgc;
}

// The chapters of a title from its part-of-title table; false when the
// tables point outside themselves.
bool readChapters(const ifo_handle_t& ifo, int titleInSet, TitleFacts& title,
                  const pgc_t** firstPgc) {
    const vts_ptt_srpt_t* parts = ifo.vts_ptt_srpt;
    if (titleInSet < 1 || titleInSet > parts->nr_of_srpts || parts->title == nullptr) {
        return false;
    }
    const ttu_t& unit = parts->title[titleInSet - 1];
    if (unit.nr_of_ptts == 0 || unit.ptt == nullptr) {
        return false;
    }
    double start = 0;
    bool onePgc = true;
    for (int c = 0; c < unit.nr_of_ptts; ++c) {
        onePgc = onePgc && unit.ptt[c].pgcn == unit.ptt[0].pgcn;
        const ptt_info_t& part = unit.ptt[c];
        const pgc_t* pgc = programChain(ifo, part.pgcn);
        if (pgc == nullptr || part.pgn < 1 || part.pgn > pgc->nr_of_programs) {
            return false;
        }
        if (c == 0) {
            *firstPgc = pgc;
        }
        const int firstCell = pgc->program_map[part.pgn - 1];
        // The chapter runs to the next chapter's first cell when that one
        // lies in the same chain, else to the chain's last cell.
        int lastCell = pgc->nr_of_cells;
        if (part.pgn < pgc->nr_of_programs) {
            lastCell = pgc->program_map[part.pgn] - 1;
        }
        if (firstCell < 1 || lastCell > pgc->nr_of_cells || lastCell < firstCell) {
            return false;
        }
        ChapterFacts chapter;
        chapter.start = start;
        int angle = 0;
        for (int n = firstCell; n <= lastCell; ++n) {
            const cell_playback_t& cell = pgc->cell_playback[n - 1];
            CellFacts facts;
            facts.firstSector = cell.first_sector;
            facts.lastSector = cell.last_sector;
            facts.lastUnitSector = cell.last_vobu_start_sector;
            facts.vob = pgc->cell_position != nullptr ? pgc->cell_position[n - 1].vob_id_nr : 0;
            facts.length = seconds(cell.playback_time);
            facts.interleaved = cell.interleaved != 0;
            if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK) {
                angle = cell.block_mode == BLOCK_MODE_FIRST_CELL ? 1 : angle + 1;
                facts.angle = angle;
            } else {
                angle = 0;
            }
            if (facts.lastSector < facts.firstSector) {
                return false;
            }
            // One angle of a block plays; the others last as long.
            if (facts.angle <= 1) {
                chapter.length += facts.length;
            }
            chapter.cells.push_back(facts);
        }
        start += chapter.length;
        title.chapters.push_back(std::move(chapter));
    }
    // One program chain gives the length players show; its cells' times,
    // each rounded to a frame, may add up to a frame more or less.
    title.duration = onePgc ? seconds((*firstPgc)->playback_time) : start;
    return true;
}

// The title the first-play program jumps to (JumpTT), 0 when it jumps
// elsewhere.
int firstPlayTitle(const ifo_handle_t& manager) {
    const pgc_t* pgc = manager.first_play_pgc;
    if (pgc == nullptr || pgc->command_tbl == nullptr || pgc->command_tbl->pre_cmds == nullptr) {
        return 0;
    }
    for (int i = 0; i < pgc->command_tbl->nr_of_pre; ++i) {
        const uint8_t* bytes = pgc->command_tbl->pre_cmds[i].bytes;
        if (bytes[0] == 0x30 && (bytes[1] & 0x0f) == 0x02) {
            return bytes[5] & 0x7f;
        }
    }
    return 0;
}

bool report(const ScanCallbacks& callbacks, int stage, double percent) {
    return !callbacks.progress || callbacks.progress(stage, percent);
}

void step(const ScanCallbacks& callbacks, int stage, double percent) {
    if (!report(callbacks, stage, percent)) {
        throw ScanStopped();
    }
}

}  // namespace

ScanStopped::ScanStopped()
    : enginecommon::EngineError(ERR_BAD_STATE, "The loading of the disc was cancelled") {}

double dvdTimeSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames) {
    // The two high bits of the frame byte give the rate the time code counts
    // frames at: 1 for 25 a second, 3 for 30. A time code of 30 frames a
    // second counts NTSC pictures, 30 to each of its seconds (non-drop), while
    // they are shown at 30000/1001 a second: its hh:mm:ss:ff is a number of
    // pictures, and its seconds run a thousandth slower than the clock's
    // (dvdauthor writes 360 pictures, 12.012 s, as 00:00:12:00).
    const int rate = frames >> 6;
    const int whole = fromBcd(hour) * 3600 + fromBcd(minute) * 60 + fromBcd(second);
    const int frame = fromBcd(frames & 0x3f);
    if (rate == 3) {
        return (whole * 30.0 + frame) * 1001.0 / 30000.0;
    }
    return rate == 1 ? whole + frame / 25.0 : whole;
}

DiscFacts scanDisc(const DiscReader& reader, const ScanCallbacks& callbacks) {
    DiscFacts disc;
    step(callbacks, kStageStart, 0);
    disc.name = reader.volumeName();
    step(callbacks, kStageDiscName, 100);
    const ifo_handle_t& manager = *reader.videoManager();
    const tt_srpt_t& table = *manager.tt_srpt;
    step(callbacks, kStageMainIfo, 100);
    const int only = reader.location().onlyTitleSet;
    if (only > 0) {
        step(callbacks, kStageSingleIfo, 100);
    }
    const int setCount = manager.vmgi_mat->vmg_nr_of_title_sets;
    for (int s = 1; s <= setCount; ++s) {
        TitleSetFacts set;
        set.number = s;
        std::vector<const title_info_t*> entries;
        for (int t = 0; t < table.nr_of_srpts && table.title != nullptr; ++t) {
            if (table.title[t].title_set_nr == s) {
                entries.push_back(&table.title[t]);
            }
        }
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const title_info_t* a, const title_info_t* b) { return a->vts_ttn < b->vts_ttn; });
        for (const title_info_t* entry : entries) {
            set.declaredTitleNumbers.push_back(static_cast<int>(entry - table.title) + 1);
        }
        if (only > 0 && s != only) {
            set.offered = false;
            set.reason = "Only title set " + std::to_string(only) + " was chosen";
            disc.titleSets.push_back(set);
            continue;
        }
        step(callbacks, only > 0 ? kStageSingleSet : kStageTitleSets, 100.0 * s / setCount);
        IfoPtr ifo = reader.openTitleSet(s, &set.reason);
        if (!ifo) {
            logDiscLine(3, "Title set " + std::to_string(s) + ": " + set.reason);
            disc.titleSets.push_back(set);
            if (callbacks.damagedTitleSet && !callbacks.damagedTitleSet(s, set.reason)) {
                throw ScanStopped();
            }
            continue;
        }
        set.usable = true;
        set.video = videoFacts(ifo->vtsi_mat->vts_video_attr);
        for (const title_info_t* entry : entries) {
            TitleFacts title;
            title.number = static_cast<int>(entry - table.title) + 1;
            title.titleSet = s;
            title.titleInSet = entry->vts_ttn;
            title.angles = std::max<int>(1, entry->nr_of_angles);
            const pgc_t* pgc = nullptr;
            if (!readChapters(*ifo, entry->vts_ttn, title, &pgc)) {
                logDiscLine(3, "Title " + std::to_string(title.number) +
                                   ": its tables point outside themselves; left out");
                continue;
            }
            title.audio = audioFacts(*ifo->vtsi_mat, *pgc);
            title.subtitles = subtitleFacts(*ifo->vtsi_mat, *pgc, set.video.wide);
            // The chain is a packed record: its fields are copied as bytes.
            std::memcpy(title.palette, &pgc->palette, sizeof title.palette);
            set.titles.push_back(static_cast<int>(disc.titles.size()));
            disc.titles.push_back(std::move(title));
        }
        disc.titleSets.push_back(std::move(set));
    }
    const int jumped = firstPlayTitle(manager);
    const TitleFacts* longest = nullptr;
    for (const TitleFacts& t : disc.titles) {
        if (t.number == jumped) {
            longest = &t;
            break;
        }
        if (longest == nullptr || t.duration > longest->duration) {
            longest = &t;
        }
    }
    disc.defaultTitle = longest != nullptr ? longest->number : 0;
    step(callbacks, kStageDone, 100);
    return disc;
}

}  // namespace enginedvd
