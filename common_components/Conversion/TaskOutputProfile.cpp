#include "TaskOutputProfile.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>

#include "AVBased/avbase_types.h"
#include "AVBased/dvd.h"
#include "AVBased/profile.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "TaskItem.h"
#include "VideoItem.h"
#include "mediavalues.h"
#include "streamtexts.h"

namespace {

constexpr int kProfileModeForConverter = 2;
constexpr int kOptionsKind = 2;
// Frame rate given to a profile that keeps the source's rate when the
// source's own rate is not usable.
constexpr double kFallbackFrameRate = 30.0;
// DVD rates above this are not believed.
constexpr double kMaxDvdFrameRate = 121.0;
const char kIPodKind[] = "iPod";
const char kNoCodecName[] = "NONE";

bool equals(const char* text, const char* expected) {
    return text != nullptr && std::strcmp(text, expected) == 0;
}

double rateOf(uint64_t rational) {
    const uint32_t denominator = AVBased::FrameRateDenominator(rational);
    return denominator != 0
               ? static_cast<double>(AVBased::FrameRateNumerator(rational)) / denominator
               : 0.0;
}

// Overwrites the output fields of stream with the record's texts.
void applyRecordTexts(const QCMultiStreamInfo& record, AVBased::StreamInfo& stream) {
    if (stream.type == AVBased::STREAM_TYPE_VIDEO) {
        setCodecFromText(record.videoCodec.toStdString(), &stream);
        parseSizeString(record.videoSize.toStdString(), &stream);
        stream.frameRate = frameRateToRational(record.videoFrameRate.toDouble());
        stream.bitRate = parseBitrateText(record.videoBitrate.toStdString());
    } else if (stream.type == AVBased::STREAM_TYPE_AUDIO) {
        setCodecFromText(record.audioCodec.toStdString(), &stream);
        stream.sampleRate = static_cast<int>(record.audioSampleRate.toUInt());
        stream.channels = static_cast<int>(record.audioChannels.toUInt());
        // Audio bitrates of the records are already bit/s.
        stream.bitRate = record.audioBitrate.toInt();
    }
}

bool kindSupported(QCMultiStreamManager* manager, int type) {
    switch (type) {
        case AVBased::STREAM_TYPE_VIDEO:
            return manager->IsVideoTrackSupported();
        case AVBased::STREAM_TYPE_AUDIO:
            return manager->IsAudioTrackSupported();
        case AVBased::STREAM_TYPE_SUBTITLE:
            return manager->IsSubtitleTrackSupported();
        default:
            return false;
    }
}

}  // namespace

TaskProfileSource TaskProfileSource::FromTask(TaskItem* task) {
    TaskProfileSource source;
    if (task == nullptr) {
        return source;
    }
    source.kind = task->IsDVDKind() ? DVD : task->IsBDKind() ? BLURAY : MEDIA_FILE;
    source.hasVideo = task->HasVideo();
    source.cropKeepAspect = task->IsCropKeepAspect();
    source.pixelAspect = task->GetSourcePixelAspect();
    source.multiStream = task->IsMultiStream();
    source.mergeTracks = task->IsMergeTracks();
    source.streamRecords = task->GetStreamInfoList();
    if (auto* item = dynamic_cast<VideoItem*>(task)) {
        source.video = item->GetVideoStreamInfo();
        source.audio = item->GetAudioStreamInfo();
    }
    return source;
}

TaskOutputProfile::~TaskOutputProfile() {
    release();
}

void TaskOutputProfile::release() {
    if (m_pClone != nullptr) {
        m_pClone->Release();
        m_pClone = nullptr;
    }
    m_bFrameRateUnset = false;
    m_media = AVBased::TaskMediaInfo();
}

bool TaskOutputProfile::Build(AVBased::IProfile* current, const TaskProfileSource& source,
                              QCMultiStreamManager* manager, AVBased::IDeviceProfile* device) {
    release();
    if (current == nullptr) {
        GetTarvoException()->Set(ERR_BAD_POINTER, "Bad pointer", __LINE__, __FILE__);
        return false;
    }
    m_pClone = current->Clone();
    if (m_pClone == nullptr) {
        return false;
    }
    m_pClone->SetMode(kProfileModeForConverter);
    if (m_pClone->GetVideo() != nullptr) {
        adjustFrameRate(source);
        keepAspect(source);
        addTracks(current, source, manager);
    }
    describeSource(source);
    if (source.hasVideo) {
        fitBitrates(device);
    }
    return true;
}

void TaskOutputProfile::adjustFrameRate(const TaskProfileSource& source) {
    AVBased::IProfileVideo* video = m_pClone->GetVideo();
    if (video->GetFrameRate() != 0.0) {
        return;
    }
    m_bFrameRateUnset = true;
    if (source.kind == TaskProfileSource::DVD) {
        if (source.dvdVideo != nullptr) {
            const double rate = source.dvdVideo->frameRate;
            video->SetFrameRate(rate > kMaxDvdFrameRate ? kFallbackFrameRate : rate);
        }
        return;
    }
    if (source.video != nullptr) {
        const quint64 rate = source.video->frameRate;
        if (!isFrameRateValid(&rate)) {
            video->SetFrameRate(kFallbackFrameRate);
        }
    }
}

void TaskOutputProfile::keepAspect(const TaskProfileSource& source) {
    if (!source.cropKeepAspect) {
        return;
    }
    if (source.kind != TaskProfileSource::BLURAY) {
        qDebug("%s use_org_video_aspect = 1", Q_FUNC_INFO);
    }
    if (m_pClone->GetOptions() == nullptr) {
        m_pClone->CreateOptions(kOptionsKind);
    }
    if (AVBased::IProfileOptions* options = m_pClone->GetOptions()) {
        options->SetInt(AVBased::PROFILE_OPTION_KEEP_ASPECT, 1);
    }
}

void TaskOutputProfile::addTracks(AVBased::IProfile* current, const TaskProfileSource& source,
                                  QCMultiStreamManager* manager) {
    AVBased::IProfileFormat* currentFormat = current->GetFormat();
    if (!source.multiStream || currentFormat == nullptr ||
        currentFormat->GetProfileType() != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        return;
    }
    const bool mediaFile = source.kind == TaskProfileSource::MEDIA_FILE;
    if (mediaFile && source.mergeTracks) {
        if (AVBased::IProfileFormat* format = m_pClone->GetFormat()) {
            format->SetProfileType(AVBased::PROFILE_TYPE_NORMAL);
        }
    }
    auto* tracks = static_cast<AVBased::IMultiTrackProfile*>(
        m_pClone->GetInterface(AVBased::PROFILE_INTERFACE_MULTI_TRACK));
    if (tracks == nullptr) {
        return;
    }
    const int streamKind = currentFormat->GetStreamKind();
    for (QCMultiStreamInfo* record : source.streamRecords) {
        if (record == nullptr || !record->IsEnabled() || record->GetStreamInfo() == nullptr) {
            continue;
        }
        const int type = record->GetStreamType();
        if (mediaFile) {
            if (type == AVBased::STREAM_TYPE_SUBTITLE &&
                streamKind != AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE) {
                continue;
            }
        } else {
            // Disc tracks are judged by the manager; without it none is.
            if (manager == nullptr || !kindSupported(manager, type)) {
                continue;
            }
            if (source.kind == TaskProfileSource::DVD && type == AVBased::STREAM_TYPE_SUBTITLE &&
                record->GetSourceType() == QCMultiStreamInfo::SOURCE_DVD) {
                record->SetEncode(false);
            }
        }
        AVBased::StreamInfo output(*record->GetStreamInfo());
        const bool encode = record->IsEncode();
        if (encode) {
            if (!record->IsComplete() && manager != nullptr) {
                manager->FillStreamInfo(record);
            }
            applyRecordTexts(*record, output);
        }
        // Every stream that is not re-encoded is marked for copying, so the
        // converter copies what the user chose to copy; DVD subtitles are
        // always copied.
        if (!encode ||
            (source.kind == TaskProfileSource::DVD && type == AVBased::STREAM_TYPE_SUBTITLE)) {
            output.flags |= AVBased::StreamInfo::STREAM_FLAG_COPY;
        }
        tracks->AddStream(-1, &output, type);
        output.ClearStreamInfo();
    }
    if (!mediaFile && source.movie != nullptr) {
        tracks->SetSourceMovie(source.movie);
    }
}

void TaskOutputProfile::describeSource(const TaskProfileSource& source) {
    m_media = AVBased::TaskMediaInfo();
    if (source.kind == TaskProfileSource::DVD) {
        if (source.dvdAudio != nullptr) {
            m_media.acodec = source.dvdAudio->codec;
            m_media.sampleRate = source.dvdAudio->sampleRate;
            m_media.channels = source.dvdAudio->channels;
        }
        if (source.dvdVideo != nullptr) {
            m_media.vcodec =
                source.dvdVideo->codec != nullptr ? source.dvdVideo->codec : kNoCodecName;
            m_media.width =
                AVBased::ShownWidth(static_cast<int>(source.dvdVideo->width), source.pixelAspect);
            m_media.height = static_cast<int>(source.dvdVideo->height);
            m_media.fps = source.dvdVideo->frameRate;
        }
        return;
    }
    if (source.audio != nullptr) {
        m_media.acodec = source.audio->codec;
        m_media.abitrate = source.audio->bitRate;
        m_media.sampleRate = source.audio->sampleRate;
        m_media.channels = source.audio->channels;
    }
    if (source.video != nullptr) {
        m_media.fps = rateOf(source.video->frameRate);
        m_media.height = source.video->height;
        m_media.vbitrate = source.video->bitRate;
        m_media.vcodec = source.video->codec != nullptr ? source.video->codec : kNoCodecName;
        m_media.width = source.video->ShownWidth();
    }
}

void TaskOutputProfile::fitBitrates(AVBased::IDeviceProfile* device) {
    AVBased::IProfileInfo* info = m_pClone->GetInfo();
    if (info != nullptr && equals(info->GetKindText(), kIPodKind)) {
        limitIPodVideoBitrate(m_pClone);
    }
    if (device != nullptr) {
        device->FitProfile(&m_media, m_pClone);
    }
    setVideoBitrateIfUnset(m_pClone, m_media.vbitrate / 1000);
}

const char* TaskOutputProfile::ExporterFor(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        return AVBased::PROFILE_EXPORTER_FF;
    }
    AVBased::IProfileAudio* audio = profile->GetAudio();
    AVBased::IProfileVideo* video = profile->GetVideo();
    AVBased::IProfileInfo* info = profile->GetInfo();
    const char* audioCodec = audio != nullptr ? audio->GetCodec() : nullptr;
    const char* videoCodec = video != nullptr ? video->GetCodec() : nullptr;
    const char* kind = info != nullptr ? info->GetKindText() : nullptr;
    if (equals(videoCodec, "wmv3") || equals(videoCodec, "wvc1") || equals(audioCodec, "wmav3")) {
        return AVBased::PROFILE_EXPORTER_WMV;
    }
    if (equals(kind, "Final Cut Pro") || equals(kind, "QuickTime Movie Format")) {
        return AVBased::PROFILE_EXPORTER_QT;
    }
    return AVBased::PROFILE_EXPORTER_FF;
}

void TaskOutputProfile::SetExporter(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    if (format != nullptr) {
        format->SetExporter(ExporterFor(profile));
    }
}

bool TaskOutputProfile::SetPerFileSize(AVBased::IProfile* profile, double bytes) {
    if (profile == nullptr) {
        return false;
    }
    if (profile->GetOptions() == nullptr && !profile->CreateOptions(kOptionsKind)) {
        return false;
    }
    AVBased::IProfileOptions* options = profile->GetOptions();
    return options != nullptr && options->SetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE, bytes);
}
