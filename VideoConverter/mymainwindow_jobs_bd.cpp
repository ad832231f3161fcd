// The conversion jobs of one Blu-ray task. A title or chapter is converted
// from its timeline file, rewritten first with the chosen streams of each
// clip (or, for a multi-track profile, the enabled track records of the
// kinds the profile takes); a stream file from its own path with the chosen
// streams. Output naming, the file-exists rule, the task's profile, remux
// and split parts are the hand-over shared with media files.
#include <QCoreApplication>
#include <QDebug>

#include "AVBased/avimporter.h"
#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "BDItem.h"
#include "QCMultiStreamManager.h"
#include "TaskOutputProfile.h"
#include "avbase_joblocator.h"
#include "avbase_url.h"
#include "mymainwindow.h"

bool MyMainWindow::AddConverterBDTask(BDItem* item, bool merge) {
    qDebug("%s", Q_FUNC_INFO);
    if (item == nullptr || !item->IsChecked() || item->getCurMovieInfo() == nullptr) {
        return false;
    }
    AVBased::IProfileFormat* format = m_pProfile->GetFormat();
    if (format == nullptr) {
        return false;
    }
    const bool streamFile = item->GetKind() == TaskItem::KIND_BD_STREAM_FILE;
    const bool multiTrack = format->GetProfileType() == AVBased::PROFILE_TYPE_MULTI_TRACK;
    if (!streamFile) {
        const bool allowAll = m_pMultiStreamManager == nullptr;
        item->updateSeixInfo(multiTrack, allowAll || m_pMultiStreamManager->IsVideoTrackSupported(),
                             allowAll || m_pMultiStreamManager->IsAudioTrackSupported(),
                             allowAll || m_pMultiStreamManager->IsSubtitleTrackSupported());
    }
    const QString sourcePath = item->GetTaskFullPath();
    QByteArray locator = sourcePath.toUtf8();
    if (streamFile) {
        // A stream file carries no timeline: its locator names the chosen
        // streams, so that the chosen sound is the one converted.
        const auto id = [](int value) { return value < 0 ? AVBased::CSourceURL::NONE : value; };
        AVBased::ChosenStreams chosen;
        chosen.movieId = item->getCurMovieId();
        chosen.videoId = id(item->getCurVideoStreamId());
        chosen.audioId = id(item->getCurAudioStreamId());
        chosen.subtitleBox = true;
        chosen.subtitleId = id(item->getCurSubtitleStreamId());
        if (chosen.subtitleId >= 0 && item->IsForceSubtitles()) {
            chosen.subtitleId |= AVBased::STREAM_ID_FORCED_BIT;
        }
        locator =
            QByteArray::fromStdString(AVBased::ChosenStreamsLocator(locator.toStdString(), chosen));
    }

    AVBased::SEItemInfo record;
    record.url = locator.constData();
    record.trimStart = item->GetTrimStart();
    record.trimEnd = item->GetTrimEnd() != -1
                         ? item->GetTrimEnd()
                         : static_cast<int>((item->GetStartTime() + item->GetDuration()) * 1000);
    const AVBased::StreamInfo* video = item->getCurVideoStreamInfo();
    if (item->GetCurrentVideo() >= 0 && video == nullptr) {
        return false;
    }
    putTaskEdits(record, item, video != nullptr ? video->width : -1,
                 video != nullptr ? video->height : -1);

    const TaskProfileSource source = TaskProfileSource::FromTask(item);

    JobHandOver how = outputPlaceOf(item);
    how.remuxImporter = streamFile ? nullptr : AVBased::IMPORTER_SIMPLE_EDIT;
    QCoreApplication::processEvents();
    // The list stays usable meanwhile: a task deleted or cleared then is
    // passed over, never touched.
    if (!collectTaskItems(false).contains(item)) {
        return false;
    }
    return handOverJobs(item, record, locator, nullptr, source, how, merge);
}
