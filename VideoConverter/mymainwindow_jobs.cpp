// The conversion jobs of one media-file task: the source locator naming its
// movie and streams, the edit parameters and media description handed to
// its timeline, the output path under the options' file-exists rule, the
// task's own profile, and the hand-over as a remux task, one timeline, or
// one timeline per split part.
#include <sys/stat.h>

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <string>

#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "ConversionDialog.h"
#include "OptionDialog.h"
#include "QCMultiStreamInfo.h"
#include "SplitOutput.h"
#include "TaskItemTreeView.h"
#include "TaskOutputProfile.h"
#include "VideoItem.h"
#include "avbase_joblocator.h"
#include "avbase_tasktimeline.h"
#include "avbase_url.h"
#include "foldertests.h"
#include "mediavalues.h"
#include "mymainwindow.h"
#include "pathnaming.h"
#include "sysutils_path.h"
#include "ui_mymainwindow.h"

namespace {

enum SplitMode { kSplitByNumber = 0, kSplitByTime = 1, kSplitBySize = 2 };
const char kAppleTvText[] = "Apple TV";
const char kMxfSuffix[] = "mxf";

// Whether the two paths name one file (the same file through another
// spelling or link included); false when either does not exist.
bool isSameFile(const QString& a, const QString& b) {
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

bool MyMainWindow::applyFileExistsRule(TaskItem* task, const QString& base,
                                       const QString& sourcePath, bool merge, QString& path) {
    const int rule = m_pOptionDialog->getNameFileMode();
    // While merging, the first name listed stands for the whole output.
    const bool mergeListed = merge && m_outputFileNames.size() == 1;
    // The notices name the file that exists: the output, not the source.
    const QString outputName = QFileInfo(path).fileName();
    if (rule == OptionDialog::NAME_SKIP) {
        if (mergeListed) {
            return false;
        }
        if (pathExists(path)) {
            m_outputFileNames.append(outputName);
            return false;
        }
        return true;
    }
    if (rule == OptionDialog::NAME_OVERWRITE) {
        if (isSameFile(path, sourcePath)) {
            // The output would take the place of the source it is read
            // from: the task is refused before it starts.
            m_ownSourceNames.append(outputName);
            return false;
        }
        if (!mergeListed && pathExists(path)) {
            m_outputFileNames.append(outputName);
        }
        return true;
    }
    path = renamedToFreePath(task, base, path);
    return true;
}

bool MyMainWindow::AddConverterVideoTask(VideoItem* item, bool merge) {
    qDebug("%s", Q_FUNC_INFO);
    if (item == nullptr || !item->IsChecked() || item->GetCurrentMovie() == -1) {
        return false;
    }
    const AVBased::MovieInfo* movie = item->GetCurMovieInfo();
    AVBased::IProfileFormat* format = m_pProfile->GetFormat();
    if (movie == nullptr || format == nullptr) {
        return false;
    }
    const QString sourcePath = item->GetTaskFullPath();
    const QString taskName = item->GetTaskName();
    double sourceDuration = item->GetCurDuration();
    const QString extensionText = QString::fromUtf8(format->GetExtension());
    const bool multiTrackProfile = format->GetProfileType() == AVBased::PROFILE_TYPE_MULTI_TRACK;
    const int streamKind = format->GetStreamKind();
    const AVBased::StreamInfo* audio = item->GetAudioStreamInfo();
    const AVBased::StreamInfo* video = item->GetVideoStreamInfo();

    const std::string sourceUtf8 = sourcePath.toUtf8().toStdString();
    std::string locatorText;
    if (item->IsMultiStream() && multiTrackProfile) {
        AVBased::CSourceURL url = AVBased::CSourceURL::FromPath(sourceUtf8);
        if (item->IsMergeTracks()) {
            url.SetMerge(true);
        }
        url.SetMovieId(static_cast<int>(movie->id));
        for (QCMultiStreamInfo* record : item->GetStreamInfoList()) {
            if (record == nullptr || !record->IsEnabled() || record->GetStreamInfo() == nullptr) {
                continue;
            }
            const int type = record->GetStreamType();
            if (type == AVBased::STREAM_TYPE_SUBTITLE &&
                streamKind != AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE) {
                continue;
            }
            url.AddStream(record->GetStreamInfo()->id, type, !record->IsEncode());
        }
        locatorText = url.GetURL();
    } else {
        AVBased::ChosenStreams chosen;
        chosen.movieId = static_cast<int>(movie->id);
        int audioId = AVBased::CSourceURL::NONE;
        if (audio != nullptr) {
            const bool cameraTracks =
                extensionText.contains(QLatin1String(kAppleTvText), Qt::CaseInsensitive) &&
                QFileInfo(taskName).suffix().contains(QLatin1String(kMxfSuffix),
                                                      Qt::CaseInsensitive);
            audioId =
                cameraTracks
                    ? mxfAudioTrackMask(
                          item->GetStreamSelection(item->GetCurrentMovie()).GetAudioStreamCount())
                    : audio->id;
        }
        chosen.audioId = audioId;
        chosen.videoId = video != nullptr ? video->id : AVBased::CSourceURL::NONE;
        // This product shows a subtitle box for media files.
        if (m_bMKV) {
            const AVBased::StreamInfo* subtitle = item->GetSubtitleStreamInfo();
            chosen.subtitleBox = true;
            chosen.subtitleId = subtitle != nullptr ? subtitle->id : AVBased::CSourceURL::NONE;
            sourceDuration = item->GetDuration();
        }
        locatorText = AVBased::ChosenStreamsLocator(sourceUtf8, chosen);
    }
    const QByteArray locator = QByteArray::fromStdString(locatorText);

    AVBased::SEItemInfo record;
    record.url = locator.constData();
    record.trimStart = item->GetTrimStart();
    record.trimEnd = item->GetTrimEnd();
    putTaskEdits(record, item, video != nullptr ? video->width : -1,
                 video != nullptr ? video->height : -1);
    const AVBased::SEItemFormat media = AVBased::DescribeItemSource(audio, video);

    // Output path: the output folder (or the source's), the destination
    // name and the profile's extension (or the source's for ".*").
    JobHandOver how = outputPlaceOf(item);
    how.sourceDuration = sourceDuration;
    return handOverJobs(item, record, locator, &media, TaskProfileSource::FromTask(item), how,
                        merge);
}

bool MyMainWindow::handOverJobs(TaskItem* item, const AVBased::SEItemInfo& record,
                                const QByteArray& locator, const AVBased::SEItemFormat* media,
                                const TaskProfileSource& source, const JobHandOver& how,
                                bool merge) {
    QString base;
    QString extension;
    QString path = plannedOutputPath(item, how, &base, &extension);
    if (!applyFileExistsRule(item, base, how.sourcePath, merge, path)) {
        return false;
    }
    takeWrittenOutput(item, path, extension);

    TaskOutputProfile taskProfile;
    if (!taskProfile.Build(m_pProfile, source, m_pMultiStreamManager, m_pDeviceProfile)) {
        qWarning("%s: no profile for the task: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        return false;
    }
    AVBased::IProfile* profile = taskProfile.profile();
    AVBased::IProfileFormat* taskFormat = profile->GetFormat();
    const int type =
        taskFormat != nullptr ? taskFormat->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
    const QByteArray pathUtf8 = path.toUtf8();
    if (type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT) {
        // A copy covers its range to the millisecond, a disc's chapter as
        // much as a file's trim: the copy begins at the key frame at or
        // before its start and ends at its end.
        const double start = record.trimStart / 1000.0;
        const double length =
            record.trimEnd == -1 ? -1.0 : (record.trimEnd - record.trimStart) / 1000.0;
        return m_pConversionDialog->AddRemuxTask(locator.constData(), pathUtf8.constData(), start,
                                                 length, profile, how.remuxImporter);
    }
    const bool split = item->IsSplitEnabled();
    const int mode = item->GetSplitMode();
    if (split && (mode == kSplitByNumber || mode == kSplitByTime)) {
        return addSplitParts(item, record, how.sourceDuration, path, profile, merge, media,
                             taskProfile.frameRateUnset());
    }
    return AddConversionItemWithTimeLine(item, record, how.sourceDuration, path, profile,
                                         split && mode == kSplitBySize, merge, media,
                                         taskProfile.frameRateUnset());
}

bool MyMainWindow::addSplitParts(TaskItem* item, const AVBased::SEItemInfo& record,
                                 double sourceDuration, const QString& path,
                                 AVBased::IProfile* profile, bool merge,
                                 const AVBased::SEItemFormat* media, bool frameRateUnset) {
    const QString folder = SplitOutput::partFolder(path);
    // Made for this batch, the folder goes again when the batch leaves it
    // empty (every part cancelled or failed). One a killed batch left empty
    // goes before (the making sweeps for it), and this batch makes its own.
    if (!m_pConversionDialog->makeOutputFolder(folder) && !QFileInfo(folder).isDir()) {
        qWarning("%s: the folder %s cannot be made", Q_FUNC_INFO, qUtf8Printable(folder));
    }
    bool addedAny = false;
    int number = 0;
    // A part's file is written only when its job runs: the paths given to
    // earlier parts count as taken, so no two parts share one.
    std::set<std::string> given;
    const auto promised = [&given](const std::string& candidate) {
        return given.count(candidate) != 0;
    };
    for (const QString& segment : item->GetSplitSegments()) {
        AVBased::SEItemInfo part = record;
        int startMs = 0;
        int endMs = 0;
        if (!SplitOutput::parseSegment(segment, &startMs, &endMs)) {
            qWarning("%s: a split segment that is no stretch: %s", Q_FUNC_INFO,
                     qUtf8Printable(segment));
            continue;
        }
        ++number;
        part.trimStart = startMs;
        part.trimEnd = endMs;
        const QByteArray name = SplitOutput::partName(path, number).toUtf8();
        const QByteArray wanted = SplitOutput::partPath(path, number).toUtf8();
        const std::string free = makePath(name.constData(), wanted.constData(), promised);
        given.insert(free);
        const QString partPath = QString::fromStdString(free);
        if (AddConversionItemWithTimeLine(item, part, sourceDuration, partPath, profile, false,
                                          merge, media, frameRateUnset)) {
            addedAny = true;
        }
    }
    return addedAny;
}

void MyMainWindow::putTaskEdits(AVBased::SEItemInfo& record, const TaskItem* item, int width,
                                int height) {
    if (width >= 0) {
        const CropRectF crop = item->GetCropRect();
        record.cropLeft = static_cast<int32_t>(crop.left);
        record.cropTop = static_cast<int32_t>(crop.top);
        record.cropRight = static_cast<int32_t>(width - crop.right);
        record.cropBottom = static_cast<int32_t>(height - crop.bottom);
    }
    record.trimStartFeature = item->GetTrimStartFeature();
    record.trimEndFeature = item->GetTrimEndFeature();
}
