#include "CodecNames.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace enginecommon {
namespace {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

struct CodecEntry {
    AVCodecID id;
    uint32_t tag;  // 0: any tag
    const char* name;
    // Preferred encoders, best first; unused slots null.
    const char* encoders[3];
};

// Entries of one codec id with a tag come before its entry without one.
// Codecs whose FFmpeg name is what the program compares appear here only to
// state their preferred encoders.
const CodecEntry kCodecTable[] = {
    {AV_CODEC_ID_VC1, fourCC('W', 'V', 'C', '1'), "wvc1", {}},
    {AV_CODEC_ID_VC1, fourCC('w', 'v', 'c', '1'), "wvc1", {}},
    {AV_CODEC_ID_VC1, 0, "vc1", {}},
    {AV_CODEC_ID_WMV3, 0, "wmv3", {}},
    {AV_CODEC_ID_WMAPRO, 0, "wmav3", {}},
    {AV_CODEC_ID_PCM_BLURAY, 0, "lpcm", {"pcm_bluray", "pcm_dvd"}},
    {AV_CODEC_ID_PCM_DVD, 0, "lpcm", {"pcm_bluray", "pcm_dvd"}},
    {AV_CODEC_ID_HDMV_PGS_SUBTITLE, 0, "pgssub", {}},
    {AV_CODEC_ID_H264, 0, "h264", {"libx264"}},
    {AV_CODEC_ID_HEVC, 0, "hevc", {"libx265"}},
    {AV_CODEC_ID_MPEG4, 0, "mpeg4", {"mpeg4", "libxvid"}},
    {AV_CODEC_ID_MPEG2VIDEO, 0, "mpeg2video", {"mpeg2video"}},
    {AV_CODEC_ID_MPEG1VIDEO, 0, "mpeg1video", {"mpeg1video"}},
    {AV_CODEC_ID_VP8, 0, "vp8", {"libvpx"}},
    {AV_CODEC_ID_VP9, 0, "vp9", {"libvpx-vp9"}},
    {AV_CODEC_ID_AV1, 0, "av1", {"libsvtav1", "libaom-av1"}},
    {AV_CODEC_ID_AAC, 0, "aac", {"aac"}},
    {AV_CODEC_ID_AC3, 0, "ac3", {"ac3"}},
    {AV_CODEC_ID_EAC3, 0, "eac3", {"eac3"}},
    {AV_CODEC_ID_MP3, 0, "mp3", {"libmp3lame"}},
    {AV_CODEC_ID_MP2, 0, "mp2", {"mp2"}},
    {AV_CODEC_ID_VORBIS, 0, "vorbis", {"libvorbis"}},
    {AV_CODEC_ID_OPUS, 0, "opus", {"libopus"}},
    {AV_CODEC_ID_FLAC, 0, "flac", {"flac"}},
    {AV_CODEC_ID_DTS, 0, "dts", {"dca"}},
    {AV_CODEC_ID_SUBRIP, 0, "subrip", {"srt"}},
};

// Names that only profiles use for a codec; never given to a stream.
struct CodecAlias {
    const char* name;
    AVCodecID id;
    const char* encoder;
};
const CodecAlias kCodecAliases[] = {
    {"Linear-PCM", AV_CODEC_ID_PCM_S16LE, "pcm_s16le"},
};

const CodecEntry* entryForId(AVCodecID id, uint32_t tag) {
    for (const CodecEntry& entry : kCodecTable) {
        if (entry.id == id && (entry.tag == 0 || entry.tag == tag)) {
            return &entry;
        }
    }
    return nullptr;
}

const CodecEntry* entryForName(const char* name) {
    for (const CodecEntry& entry : kCodecTable) {
        if (std::strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const CodecAlias* aliasForName(const char* name) {
    for (const CodecAlias& alias : kCodecAliases) {
        if (std::strcmp(alias.name, name) == 0) {
            return &alias;
        }
    }
    return nullptr;
}

const char* availableEncoder(const char* name) {
    const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
    return encoder ? encoder->name : nullptr;
}

}  // namespace

const char* CodecNameForId(int codecId, uint32_t codecTag) {
    const AVCodecID id = static_cast<AVCodecID>(codecId);
    if (id == AV_CODEC_ID_NONE) {
        return nullptr;
    }
    if (const CodecEntry* entry = entryForId(id, codecTag)) {
        return entry->name;
    }
    return avcodec_get_name(id);
}

const char* CodecNameForFFmpegName(const char* ffmpegName, uint32_t codecTag) {
    if (ffmpegName == nullptr) {
        return nullptr;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(ffmpegName);
    return descriptor ? CodecNameForId(descriptor->id, codecTag) : nullptr;
}

int CodecIdForName(const char* name) {
    if (name == nullptr) {
        return AV_CODEC_ID_NONE;
    }
    if (const CodecEntry* entry = entryForName(name)) {
        return entry->id;
    }
    if (const CodecAlias* alias = aliasForName(name)) {
        return alias->id;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(name);
    return descriptor ? descriptor->id : AV_CODEC_ID_NONE;
}

const char* EncoderNameForCodecName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (const CodecEntry* entry = entryForName(name)) {
        // A codec with preferred encoders is never handed to another one:
        // the next registered encoder may be a hardware one this machine
        // cannot run.
        if (entry->encoders[0] != nullptr) {
            for (const char* candidate : entry->encoders) {
                if (const char* found = availableEncoder(candidate)) {
                    return found;
                }
            }
            return nullptr;
        }
    }
    if (const CodecAlias* alias = aliasForName(name)) {
        return availableEncoder(alias->encoder);
    }
    const AVCodecID id = static_cast<AVCodecID>(CodecIdForName(name));
    if (id == AV_CODEC_ID_NONE) {
        return nullptr;
    }
    const AVCodec* encoder = avcodec_find_encoder(id);
    if (encoder == nullptr || (encoder->capabilities & AV_CODEC_CAP_HARDWARE) != 0) {
        return nullptr;
    }
    return encoder->name;
}

}  // namespace enginecommon
