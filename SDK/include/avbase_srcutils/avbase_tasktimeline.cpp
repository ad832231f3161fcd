#include "avbase_tasktimeline.h"

#include "AVBased/profile.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"

namespace AVBased {

SEItemFormat DescribeItemSource(const StreamInfo* audio, const StreamInfo* video) {
    SEItemFormat media;
    if (audio != nullptr) {
        media.durationMs = static_cast<uint32_t>(audio->duration * 1000);
        media.sampleRate = audio->sampleRate;
        media.channels = audio->channels;
    }
    if (video != nullptr) {
        media.durationMs = static_cast<uint32_t>(video->duration * 1000);
        media.width = video->width;
        media.height = video->height;
        media.frameRate = video->frameRate;
        media.videoExtra = video->videoExtra;
    }
    return media;
}

int StartTaskTimeline(ISimpleEditTimeLine* timeline, IProfile* profile, const SEItemInfo& record,
                      bool hasVideo, bool removeAudio) {
    IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    if (timeline == nullptr || format == nullptr) {
        GetTarvoException()->Set(ERR_BAD_POINTER, "A task's timeline needs its profile", __LINE__,
                                 __FILE__);
        return -1;
    }
    IProfileVideo* video = profile->GetVideo();
    const double frameRate = video != nullptr ? video->GetFrameRate() : 0.0;
    const int kind = format->GetStreamKind();
    if (kind == PROFILE_STREAMS_AUDIO_ONLY) {
        timeline->SetStreamMode(ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY);
    } else if (kind == PROFILE_STREAMS_VIDEO_ONLY) {
        timeline->SetStreamMode(ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY);
        timeline->SetFrameRate(frameRate);
    } else if (kind == PROFILE_STREAMS_AUDIO_VIDEO && !hasVideo) {
        format->SetStreamKind(PROFILE_STREAMS_AUDIO_ONLY);
        timeline->SetStreamMode(ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY);
    } else if (kind == PROFILE_STREAMS_AUDIO_VIDEO && removeAudio) {
        format->SetStreamKind(PROFILE_STREAMS_VIDEO_ONLY);
        timeline->SetStreamMode(ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY);
        timeline->SetFrameRate(frameRate);
    } else {
        timeline->SetStreamMode(ISimpleEditTimeLine::STREAM_MODE_AUDIO_VIDEO);
        timeline->SetFrameRate(frameRate);
    }
    GetTarvoException()->Clear();
    return timeline->InsertItem2(-1, &record);
}

}  // namespace AVBased
