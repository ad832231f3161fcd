/*
 * Turns the description of one task into an adjusted copy of a profile. FromTask gathers flags and
 * borrowed pointers from the task item, and Describe condenses them into the media description.
 * Build clones the current profile, adds the output tracks and then hands the clone to Fit, which
 * sets frame rate, aspect option and bitrates. Fit also works alone on a profile of the caller's,
 * without tracks. The exporter and file size helpers are static and do not touch the clone.
 */
#include "TaskOutputProfile.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>

#include "AVBased/avbase_types.h"
#include "AVBased/dvd.h"
#include "AVBased/profile.h"
#include "BDItem.h"
#include "DVDItem.h"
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

// A null text matches nothing, so callers may pass the codec or kind of a missing profile part
// unchecked. The comparison is case-sensitive.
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
    // Streams of other types, subtitles among them, keep the values copied from the source.
    if (stream.type == AVBased::STREAM_TYPE_VIDEO) {
        setCodecFromText(record.videoCodec.toStdString(), &stream);
        parseSizeString(record.videoSize.toStdString(), &stream);
        stream.frameRate = frameRateToRational(record.videoFrameRate.toDouble());
        stream.bitRate = parseBitrateText(record.videoBitrate.toStdString());
    } else if (stream.type == AVBased::STREAM_TYPE_AUDIO) {
        setCodecFromText(record.audioCodec.toStdString(), &stream);
        // Qt's number conversions give 0 for a text that is not a plain number, so "44100" is read
        // as 44100 but "44100 Hz" as 0.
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

// A profile that keeps the source's frame rate gets a rate of its own
// where the source's cannot be kept: a DVD's rate (30 when unbelievable),
// 30 for a file whose rate is not plausible. True when the profile keeps
// the source's rate.
bool adjustFrameRate(AVBased::IProfileVideo* video, const TaskProfileSource& source) {
    // A rate the profile sets itself wins over the source's; 0 is the mark for keeping the
    // source's.
    if (video->GetFrameRate() != 0.0) {
        return false;
    }
    if (source.kind == TaskProfileSource::DVD) {
        if (source.dvdVideo != nullptr) {
            const double rate = source.dvdVideo->frameRate;
            // The limit itself still passes: 25 stays 25 and 121 stays 121, while 1000 becomes 30.
            // Without title set video the rate stays 0.
            video->SetFrameRate(rate > kMaxDvdFrameRate ? kFallbackFrameRate : rate);
        }
        // True even though a rate may just have been written: the result tells what the profile
        // asked for, not what it holds now.
        return true;
    }
    if (source.video != nullptr) {
        const quint64 rate = source.video->frameRate;
        // A plausible rate is not copied into the profile, which stays at 0 and so goes on
        // following the source.
        if (!isFrameRateValid(&rate)) {
            video->SetFrameRate(kFallbackFrameRate);
        }
    }
    return true;
}

void keepAspect(AVBased::IProfile* profile, const TaskProfileSource& source) {
    if (!source.cropKeepAspect) {
        return;
    }
    if (source.kind != TaskProfileSource::BLURAY) {
        qDebug("%s use_org_video_aspect = 1", Q_FUNC_INFO);
    }
    // Options are made only when the profile has none, so existing ones survive. They are fetched
    // again below because making them can fail; the aspect option is then left out without an
    // error.
    if (profile->GetOptions() == nullptr) {
        profile->CreateOptions(kOptionsKind);
    }
    if (AVBased::IProfileOptions* options = profile->GetOptions()) {
        options->SetInt(AVBased::PROFILE_OPTION_KEEP_ASPECT, 1);
    }
}

// The order of the steps counts: the iPod cap works on the profile's own bitrate, the device
// profile then fits what the cap left, and the default comes last so that it fills only a bitrate
// still unset after both.
void fitBitrates(AVBased::IProfile* profile, const AVBased::TaskMediaInfo& media,
                 AVBased::IDeviceProfile* device) {
    AVBased::IProfileInfo* info = profile->GetInfo();
    if (info != nullptr && equals(info->GetKindText(), kIPodKind)) {
        limitIPodVideoBitrate(profile);
    }
    if (device != nullptr) {
        device->FitProfile(&media, profile);
    }
    // A DVD's description carries no bit rate, so 0 is passed for it.
    setVideoBitrateIfUnset(profile, media.vbitrate / 1000);
}

}  // namespace

TaskProfileSource TaskProfileSource::FromTask(TaskItem* task) {
    TaskProfileSource source;
    if (task == nullptr) {
        return source;
    }
    // The DVD question is asked first, and whatever is neither DVD nor Blu-ray counts as a media
    // file.
    source.kind = task->IsDVDKind() ? DVD : task->IsBDKind() ? BLURAY : MEDIA_FILE;
    source.hasVideo = task->HasVideo();
    source.cropKeepAspect = task->IsCropKeepAspect();
    source.pixelAspect = task->GetSourcePixelAspect();
    source.multiStream = task->IsMultiStream();
    source.mergeTracks = task->IsMergeTracks();
    source.streamRecords = task->GetStreamInfoList();
    // The stream pointers follow the item's class, not kind. An item of none of these three
    // classes leaves them all null, and the later steps then skip what they would have read.
    if (auto* item = dynamic_cast<VideoItem*>(task)) {
        source.video = item->GetVideoStreamInfo();
        source.audio = item->GetAudioStreamInfo();
    } else if (auto* title = dynamic_cast<BDItem*>(task)) {
        source.movie = title->getCurMovieInfo();
        source.video = title->getCurVideoStreamInfo();
        source.audio = title->getCurAudioStreamInfo();
    } else if (auto* title = dynamic_cast<DVDItem*>(task)) {
        source.movie = title->getMovie();
        const AVBased::DVDTitleSet* set = title->getTitleSet();
        // This points into the title set, so the source may be used only as long as the title
        // keeps that set.
        source.dvdVideo = set != nullptr ? &set->video : nullptr;
        source.dvdAudio = title->getCurrentAudioInfo();
    }
    return source;
}

AVBased::TaskMediaInfo TaskProfileSource::Describe() const {
    AVBased::TaskMediaInfo media;
    if (kind == DVD) {
        // The disc tells no bit rates.
        if (dvdAudio != nullptr) {
            media.acodec = dvdAudio->codec;
            media.sampleRate = dvdAudio->sampleRate;
            media.channels = dvdAudio->channels;
        }
        if (dvdVideo != nullptr) {
            // A video stream without a codec name is described as "NONE", which sets it apart from
            // a source without video, where vcodec keeps its default.
            media.vcodec = dvdVideo->codec != nullptr ? dvdVideo->codec : kNoCodecName;
            // The pixel shape is applied to the width alone; the height stays as stored.
            media.width = AVBased::ShownWidth(static_cast<int>(dvdVideo->width), pixelAspect);
            media.height = static_cast<int>(dvdVideo->height);
            media.fps = dvdVideo->frameRate;
        }
        return media;
    }
    if (audio != nullptr) {
        media.acodec = audio->codec;
        media.abitrate = audio->bitRate;
        media.sampleRate = audio->sampleRate;
        media.channels = audio->channels;
    }
    if (video != nullptr) {
        media.fps = rateOf(video->frameRate);
        media.height = video->height;
        media.vbitrate = video->bitRate;
        media.vcodec = video->codec != nullptr ? video->codec : kNoCodecName;
        media.width = video->ShownWidth();
    }
    return media;
}

TaskOutputProfile::~TaskOutputProfile() {
    release();
}

// Used by the destructor and at the start of Build. Clearing the flag and the description along
// with the clone means that a Build that fails leaves nothing of the job before it.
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
    // A profile without video gets no tracks here, but it still goes through Fit for the
    // description and the bitrate steps.
    if (m_pClone->GetVideo() != nullptr) {
        addTracks(current, source, manager);
    }
    // Comes after the tracks, so the device profile fits a clone that already holds its output
    // streams.
    m_media = Fit(m_pClone, source, device, &m_bFrameRateUnset);
    return true;
}

AVBased::TaskMediaInfo TaskOutputProfile::Fit(AVBased::IProfile* profile,
                                              const TaskProfileSource& source,
                                              AVBased::IDeviceProfile* device,
                                              bool* frameRateUnset) {
    // Stays false for a null profile or one without video, where no frame rate is looked at.
    bool unset = false;
    if (profile != nullptr && profile->GetVideo() != nullptr) {
        unset = adjustFrameRate(profile->GetVideo(), source);
        keepAspect(profile, source);
    }
    if (frameRateUnset != nullptr) {
        *frameRateUnset = unset;
    }
    // Made and returned in every case, even when the source has no video and the bitrate steps are
    // left out.
    const AVBased::TaskMediaInfo media = source.Describe();
    if (profile != nullptr && source.hasVideo) {
        fitBitrates(profile, media, device);
    }
    return media;
}

void TaskOutputProfile::addTracks(AVBased::IProfile* current, const TaskProfileSource& source,
                                  QCMultiStreamManager* manager) {
    AVBased::IProfileFormat* currentFormat = current->GetFormat();
    // The type is read from current, not from the clone, whose type may be changed just below. A
    // task that is not multi-stream, or a profile of another type, gets no tracks.
    if (!source.multiStream || currentFormat == nullptr ||
        currentFormat->GetProfileType() != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        return;
    }
    const bool mediaFile = source.kind == TaskProfileSource::MEDIA_FILE;
    // Merging turns the clone into a normal profile but does not end the method: the enabled
    // streams are still added below. Disc tasks ignore the merge flag.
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
            // A media file's video and audio streams pass without asking the manager; subtitles
            // need a profile whose stream kind includes them.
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
                // This changes the task's own record, so the switch to copying outlasts Build.
                // IsEncode below already sees it, and the record's texts are therefore not
                // applied.
                record->SetEncode(false);
            }
        }
        // The record's choices are written to this copy, so the task's description of its source
        // stream keeps its values.
        AVBased::StreamInfo output(*record->GetStreamInfo());
        const bool encode = record->IsEncode();
        if (encode) {
            // The manager completes the record before its texts are read. Without a manager, which
            // only a media file gets this far with, the texts are used as they are.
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
    // The tracks of a disc refer to a movie, so the profile is told which one.
    if (!mediaFile && source.movie != nullptr) {
        tracks->SetSourceMovie(source.movie);
    }
}

const char* TaskOutputProfile::ExporterFor(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        return AVBased::PROFILE_EXPORTER_FF;
    }
    AVBased::IProfileAudio* audio = profile->GetAudio();
    AVBased::IProfileVideo* video = profile->GetVideo();
    AVBased::IProfileInfo* info = profile->GetInfo();
    // A missing audio, video or info part becomes a null text, which matches none of the names
    // below.
    const char* audioCodec = audio != nullptr ? audio->GetCodec() : nullptr;
    const char* videoCodec = video != nullptr ? video->GetCodec() : nullptr;
    const char* kind = info != nullptr ? info->GetKindText() : nullptr;
    // The codecs are tested before the kind: a "QuickTime Movie Format" profile with the video
    // codec "wmv3" gets the WMV exporter, not the QT one.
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
    // The result of SetDouble is passed on, so false can also mean that the options did not take
    // the value.
    return options != nullptr && options->SetDouble(AVBased::PROFILE_OPTION_PER_FILE_SIZE, bytes);
}
