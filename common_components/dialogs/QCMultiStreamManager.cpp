/*
 * Turns a profile's "lossless" option into a copy-or-encode verdict per stream and fills records
 * from the profile's settings. SetProfile caches two option bits; ReadStreamInfo combines the
 * cached copy flag with the option, the stream type and the codec, and leaves its result in two
 * members. Both verdict queries and FillStreamInfo run it again for their own record, so an answer
 * for one stream is not carried over to the next. The track queries depend only on the bound
 * profile's format.
 */
#include "QCMultiStreamManager.h"

#include <QDebug>

#include <cstring>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "QCMultiStreamInfo.h"

namespace {

// Bits of the profile's "lossless" option.
constexpr int kLosslessCopy = 1;
// The bits combine: 5 (1 + 4) on a multi-track profile allows copying but forces audio to be
// re-encoded. With 4 alone the audio bit makes no difference, because ReadStreamInfo stops at the
// missing copy support first.
constexpr int kLosslessSubtitleRule = 2;
constexpr int kLosslessAudioMustEncode = 4;
constexpr int kLosslessVc1MustEncode = 8;

// An exact, case-sensitive match; a null stream or codec matches no name, so such a stream falls
// under none of the codec rules.
bool codecIs(const AVBased::StreamInfo* stream, const char* name) {
    return stream != nullptr && stream->codec != nullptr && std::strcmp(stream->codec, name) == 0;
}

QString textOf(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace

QCMultiStreamManager::QCMultiStreamManager(QObject* parent) : QObject(parent) {}

QCMultiStreamManager::~QCMultiStreamManager() = default;

void QCMultiStreamManager::SetProfile(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    AVBased::IProfileFormat* format = profile->GetFormat();
    // Bound before the type check: another kind of profile still supplies the options and default
    // texts, while the two flags stay as the last multi-track profile set them.
    m_pProfile = profile;
    if (format == nullptr || format->GetProfileType() != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        return;
    }
    AVBased::IProfileOptions* options = profile->GetOptions();
    m_bCopySupported =
        options != nullptr && (options->GetInt(AVBased::PROFILE_OPTION_LOSSLESS) & kLosslessCopy);
    m_bSubtitleFlag = options != nullptr &&
                      (options->GetInt(AVBased::PROFILE_OPTION_LOSSLESS) & kLosslessSubtitleRule);
}

void QCMultiStreamManager::ReadStreamInfo(const QCMultiStreamInfo* info) {
    if (info == nullptr) {
        return;
    }
    // Without copy support re-encoding is the sole way out, so neither stream type nor codec is
    // looked at.
    if (!m_bCopySupported) {
        m_bMustEncode = true;
        m_bEncodeChoice = false;
        return;
    }
    // Start from the loosest verdict, which also clears what the previous stream left behind; the
    // cases below can only tighten it.
    m_bMustEncode = false;
    m_bEncodeChoice = true;
    AVBased::IProfileOptions* options = m_pProfile != nullptr ? m_pProfile->GetOptions() : nullptr;
    if (options == nullptr) {
        return;
    }
    const int lossless = options->GetInt(AVBased::PROFILE_OPTION_LOSSLESS);
    const AVBased::StreamInfo* stream = info->GetStreamInfo();
    switch (info->GetStreamType()) {
        case AVBased::STREAM_TYPE_NONE:
            qDebug("%s %d: stream type is un know", Q_FUNC_INFO, __LINE__);
            break;
        case AVBased::STREAM_TYPE_VIDEO:
            if ((lossless & kLosslessVc1MustEncode) && codecIs(stream, "vc1")) {
                m_bMustEncode = true;
            }
            break;
        case AVBased::STREAM_TYPE_AUDIO:
            // LPCM is re-encoded whatever the option says, other audio only when bit 2 is set.
            if ((lossless & kLosslessAudioMustEncode) || codecIs(stream, "lpcm")) {
                m_bMustEncode = true;
            }
            break;
        case AVBased::STREAM_TYPE_SUBTITLE:
            if (lossless & kLosslessSubtitleRule) {
                m_bMustEncode = true;
                // The rule forces re-encoding for every subtitle codec, but only "pgssub" loses
                // the choice as well.
                if (codecIs(stream, "pgssub")) {
                    m_bEncodeChoice = false;
                }
            }
            break;
        default:
            break;
    }
}

bool QCMultiStreamManager::IsEncodeChoice(const QCMultiStreamInfo* info) {
    ReadStreamInfo(info);
    return m_bEncodeChoice;
}

bool QCMultiStreamManager::IsMustEncode(const QCMultiStreamInfo* info) {
    ReadStreamInfo(info);
    return m_bMustEncode;
}

void QCMultiStreamManager::FillStreamInfo(QCMultiStreamInfo* info) {
    if (m_pProfile == nullptr || info == nullptr) {
        return;
    }
    AVBased::IProfileVideo* video = m_pProfile->GetVideo();
    AVBased::IProfileAudio* audio = m_pProfile->GetAudio();
    info->SetEnabled(true);
    ReadStreamInfo(info);
    // ReadStreamInfo has to run first, as the verdict members may still describe another stream.
    // For subtitles this value is provisional and is replaced below.
    info->SetEncode(m_bMustEncode);
    switch (info->GetStreamType()) {
        case AVBased::STREAM_TYPE_VIDEO:
            if (video != nullptr) {
                info->videoBitrate = QString::number(video->GetBitrate());
                info->videoCodec = textOf(video->GetCodec());
                // Six significant digits without trailing zeros: 25 becomes "25" and 29.97003
                // becomes "29.97".
                info->videoFrameRate = QString::number(video->GetFrameRate(), 'g', 6);
                info->videoSize =
                    QStringLiteral("%1*%2").arg(video->GetWidth()).arg(video->GetHeight());
            }
            break;
        case AVBased::STREAM_TYPE_AUDIO:
            if (audio != nullptr) {
                info->audioBitrate = QString::number(audio->GetBitrate());
                info->audioChannels = QString::number(audio->GetChannels());
                info->audioSampleRate = QString::number(audio->GetSampleRate());
                info->audioCodec = textOf(audio->GetCodec());
            }
            break;
        case AVBased::STREAM_TYPE_SUBTITLE: {
            const AVBased::StreamInfo* stream = info->GetStreamInfo();
            info->subtitleText = textOf(stream != nullptr ? stream->language : nullptr);
            // The source type decides here, so it must be set before this call. With copy support,
            // a Blu-ray subtitle follows the subtitle flag, while a DVD, media file or unset
            // source is copied even when the verdict says must-encode.
            bool encode = false;
            if (!m_bCopySupported) {
                encode = true;
            } else if (info->GetSourceType() == QCMultiStreamInfo::SOURCE_BLURAY) {
                encode = m_bSubtitleFlag;
            }
            info->SetEncode(encode);
            if (!encode && m_bMustEncode) {
                // A picture subtitle of a media file under the subtitle rule:
                // the record copies it although the verdict asks for
                // re-encoding, and the dialog offers no choice.
                qDebug("%s %d: subtitle stream %d kept as a copy against the must-encode rule",
                       Q_FUNC_INFO, __LINE__, stream != nullptr ? stream->id : 0);
            }
            break;
        }
        default:
            break;
    }
}

int QCMultiStreamManager::multiTrackStreamKind() const {
    AVBased::IProfileFormat* format = m_pProfile != nullptr ? m_pProfile->GetFormat() : nullptr;
    // The stream kind is read from multi-track formats only; the -1 makes the three queries below
    // answer false for the rest.
    if (format == nullptr || format->GetProfileType() != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        return -1;
    }
    return format->GetStreamKind();
}

bool QCMultiStreamManager::IsVideoTrackSupported() const {
    const int kind = multiTrackStreamKind();
    return kind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO ||
           kind == AVBased::PROFILE_STREAMS_VIDEO_ONLY ||
           kind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE;
}

bool QCMultiStreamManager::IsAudioTrackSupported() const {
    const int kind = multiTrackStreamKind();
    return kind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO ||
           kind == AVBased::PROFILE_STREAMS_AUDIO_ONLY ||
           kind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE;
}

bool QCMultiStreamManager::IsSubtitleTrackSupported() const {
    const int kind = multiTrackStreamKind();
    return kind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE ||
           kind == AVBased::PROFILE_STREAMS_SUBTITLE_ONLY;
}
