// The conversion jobs of one DVD title or chapter: the DVD importer's
// locator of its title (video 0x1E0, the chosen audio track, the chosen
// subpicture, which the converter draws into the pictures when the profile
// writes no subtitle stream), the chapter as the item's trim, and the
// hand-over shared with media files.
#include <QComboBox>
#include <QDebug>

#include "AVBased/avimporter.h"
#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "DVDItem.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "TaskOutputProfile.h"
#include "avbase_url.h"
#include "mymainwindow.h"

namespace {

// The title's first video stream and the chosen audio track.
AVBased::SEItemFormat describeTitle(const DVDItem& item) {
    AVBased::SEItemFormat media;
    if (const AVBased::MovieInfo* movie = item.getMovie()) {
        for (uint32_t i = 0; i < movie->streamCount; ++i) {
            const AVBased::StreamInfo& s = movie->streams[i];
            if (s.type == AVBased::STREAM_TYPE_VIDEO) {
                media.durationMs = static_cast<uint32_t>(s.duration * 1000);
                media.width = s.width;
                media.height = s.height;
                media.frameRate = s.frameRate;
                media.videoExtra = s.videoExtra;
                break;
            }
        }
    }
    if (const AVBased::DVDAudioInfo* audio = item.getCurrentAudioInfo()) {
        media.sampleRate = audio->sampleRate;
        media.channels = audio->channels;
    }
    return media;
}

}  // namespace

bool MyMainWindow::AddConverterDVDTask(DVDItem* item, bool merge) {
    qDebug("%s", Q_FUNC_INFO);
    if (item == nullptr || !item->IsChecked() || item->getMovieId() == -1 ||
        item->getTitle() == nullptr) {
        return false;
    }
    AVBased::IProfileFormat* format = m_pProfile->GetFormat();
    if (format == nullptr) {
        return false;
    }
    const bool multiTrack = format->GetProfileType() == AVBased::PROFILE_TYPE_MULTI_TRACK;
    const QString discPath = item->getDiscPath();
    AVBased::CSourceURL url = AVBased::CSourceURL::FromPath(discPath.toUtf8().toStdString());
    url.SetMovieId(item->getMovieId());
    if (item->IsMultiStream() && multiTrack) {
        for (QCMultiStreamInfo* record : item->GetStreamInfoList()) {
            if (record == nullptr || !record->IsEnabled() || record->GetStreamInfo() == nullptr) {
                continue;
            }
            const int type = record->GetStreamType();
            const bool supported = m_pMultiStreamManager == nullptr ||
                                   (type == AVBased::STREAM_TYPE_VIDEO &&
                                    m_pMultiStreamManager->IsVideoTrackSupported()) ||
                                   (type == AVBased::STREAM_TYPE_AUDIO &&
                                    m_pMultiStreamManager->IsAudioTrackSupported()) ||
                                   (type == AVBased::STREAM_TYPE_SUBTITLE &&
                                    m_pMultiStreamManager->IsSubtitleTrackSupported());
            if (!supported) {
                continue;
            }
            int id = record->GetStreamInfo()->id;
            if (type == AVBased::STREAM_TYPE_SUBTITLE) {
                // DVD subpictures are bitmaps: copied as they are.
                record->SetEncode(false);
                // Forced only in this locator: the record keeps its plain id,
                // so clearing the option later clears it here too.
                if (item->IsForceSubtitles()) {
                    id |= AVBased::STREAM_ID_FORCED_BIT;
                }
            }
            url.AddStream(id, type, !record->IsEncode());
        }
    } else {
        url.SetVideoStreamId(AVBased::DVD_VIDEO_STREAM_ID);
        const AVBased::DVDAudioInfo* audio = item->getCurrentAudioInfo();
        url.SetAudioStreamId(audio != nullptr ? audio->id : AVBased::CSourceURL::NONE);
        if (const AVBased::DVDSubtitleInfo* subtitle = item->getCurrentSubtitleInfo()) {
            url.SetSubtitleStreamId(item->IsForceSubtitles()
                                        ? subtitle->id | AVBased::STREAM_ID_FORCED_BIT
                                        : subtitle->id);
        }
    }
    const QByteArray locator(url.GetURL());

    AVBased::SEItemInfo record;
    record.url = locator.constData();
    record.importerName = AVBased::IMPORTER_DVD;
    record.trimStart = item->GetTrimStart();
    record.trimEnd = item->GetTrimEnd();
    const AVBased::DVDTitleSet* set = item->getTitleSet();
    putTaskEdits(record, item, set != nullptr ? static_cast<int>(set->video.width) : 0,
                 set != nullptr ? static_cast<int>(set->video.height) : 0);
    const AVBased::SEItemFormat media = describeTitle(*item);

    const TaskProfileSource source = TaskProfileSource::FromTask(item);

    JobHandOver how = outputPlaceOf(item);
    how.remuxImporter = AVBased::IMPORTER_DVD;
    return handOverJobs(item, record, locator, &media, source, how, merge);
}
