#include "ProfileSnapshot.h"

#include <algorithm>
#include <cmath>

#include "AVBased/avbase_types.h"
#include "AVBased/avproc.h"
#include "AVBased/profile.h"
#include "BaseException.h"

namespace kovrane {

namespace {

std::string text(const char* value) {
    return value ? value : "";
}

}  // namespace

ProfileSnapshot snapshotProfile(AVBased::IProfile& profile) {
    ProfileSnapshot s;
    AVBased::IProfileFormat* format = profile.GetFormat();
    if (!format) {
        TARVO_THROW(ERR_BAD_POINTER, "The profile has no format");
    }
    s.type = format->GetProfileType();
    s.streamKind = format->GetStreamKind();
    s.extension = text(format->GetExtension());
    if (AVBased::IProfileInfo* info = profile.GetInfo()) {
        s.id = info->GetID();
        s.name = text(info->GetName());
    }
    if (AVBased::IProfileVideo* video = profile.GetVideo()) {
        s.hasVideo = true;
        s.videoCodec = text(video->GetCodec());
        s.width = video->GetWidth();
        s.height = video->GetHeight();
        s.frameRate = video->GetFrameRate();
        s.videoBitrate = video->GetBitrate();
    }
    if (AVBased::IProfileAudio* audio = profile.GetAudio()) {
        s.hasAudio = true;
        s.audioCodec = text(audio->GetCodec());
        s.audioBitrate = audio->GetBitrate();
        s.sampleRate = audio->GetSampleRate();
        s.channels = audio->GetChannels();
    }
    if (AVBased::IProfileOptions* options = profile.GetOptions()) {
        s.keepAspect = options->GetInt(AVBased::PROFILE_OPTION_KEEP_ASPECT) == 1;
        const double bytes = options->GetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE);
        s.maxBytesPerFile = bytes > 0 ? static_cast<int64_t>(std::llround(bytes)) : 0;
        s.device.h264Profile = text(options->GetString(AVBased::PROFILE_OPTION_H264_PROFILE));
        s.device.h264Level = text(options->GetString(AVBased::PROFILE_OPTION_H264_LEVEL));
        s.device.hevcProfile = text(options->GetString(AVBased::PROFILE_OPTION_HEVC_PROFILE));
        s.device.hevcLevel = text(options->GetString(AVBased::PROFILE_OPTION_HEVC_LEVEL));
        s.device.maxVideoKbps =
            std::max(0, options->GetInt(AVBased::PROFILE_OPTION_MAX_VIDEO_BITRATE));
        if (s.type == AVBased::PROFILE_TYPE_3D) {
            for (const char* key :
                 {AVBased::AVPROC_PROP_RENDER_3D_MODE, AVBased::AVPROC_PROP_RENDER_3D_DEPTH,
                  AVBased::AVPROC_PROP_RENDER_3D_SWITCH, AVBased::AVPROC_PROP_RENDER_3D_FULL}) {
                const std::string value = text(options->GetString(key));
                if (!value.empty()) {
                    s.stereo.emplace_back(key, value);
                }
            }
        }
    }
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(
        profile.GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
    const int count = tracks ? tracks->GetStreamCount() : 0;
    for (int i = 0; i < count; ++i) {
        const AVBased::StreamInfo* stream = tracks->GetStream(i);
        if (!stream) {
            continue;
        }
        TrackProfile t;
        t.type = stream->type;
        t.sourceId = stream->id;
        t.copy = (stream->flags & AVBased::StreamInfo::STREAM_FLAG_COPY) != 0;
        t.codec = text(stream->codec);
        t.width = stream->width;
        t.height = stream->height;
        t.rateNumerator = AVBased::FrameRateNumerator(stream->frameRate);
        t.rateDenominator = AVBased::FrameRateDenominator(stream->frameRate);
        t.sampleRate = stream->sampleRate;
        t.channels = stream->channels;
        t.bitRate = stream->bitRate;
        s.tracks.push_back(t);
    }
    return s;
}

}  // namespace kovrane
