#include "ProfileTask.h"

#include <QComboBox>

#include "AVBased/dvd.h"
#include "AVBased/profile.h"
#include "BDItem.h"
#include "DVDItem.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TaskItemModel.h"
#include "TrimTimes.h"
#include "VideoItem.h"
#include "diskspace.h"

namespace {

SingleProfileTask* g_singleProfileTask = nullptr;

const char kNoCodecName[] = "NONE";

// Frames per second of a stream's rational; 0 for an unknown rate.
double framesPerSecond(uint64_t frameRate) {
    const uint32_t denominator = AVBased::FrameRateDenominator(frameRate);
    return denominator != 0
               ? static_cast<double>(AVBased::FrameRateNumerator(frameRate)) / denominator
               : 0.0;
}

void describeStreams(const AVBased::StreamInfo* audio, const AVBased::StreamInfo* video,
                     AVBased::TaskMediaInfo& media) {
    if (audio != nullptr) {
        media.acodec = audio->codec;
        media.abitrate = audio->bitRate;
        media.sampleRate = audio->sampleRate;
        media.channels = audio->channels;
    }
    if (video != nullptr) {
        media.width = video->width;
        media.height = video->height;
        media.vcodec = video->codec != nullptr ? video->codec : kNoCodecName;
        media.vbitrate = video->bitRate;
        media.fps = framesPerSecond(video->frameRate);
    }
}

// A DVD title or chapter: the chosen sound track of its title and the
// video of its title set; false for a disc root, which has no title.
bool describeDvdTitle(const DVDItem* item, AVBased::TaskMediaInfo& media) {
    const AVBased::DVDTitle* title = item->getTitle();
    const AVBased::DVDTitleSet* titleSet = item->getTitleSet();
    if (title == nullptr || titleSet == nullptr) {
        return false;
    }
    if (title->audioCount > 0) {
        const int track = qBound(0, item->GetCurrentAudio(), title->audioCount - 1);
        const AVBased::DVDAudioInfo& audio = title->audios[track];
        media.acodec = audio.codec;
        media.sampleRate = audio.sampleRate;
        media.channels = audio.channels;
    }
    media.width = static_cast<int>(titleSet->video.width);
    media.height = static_cast<int>(titleSet->video.height);
    media.vcodec = titleSet->video.codec != nullptr ? titleSet->video.codec : kNoCodecName;
    media.fps = titleSet->video.frameRate;
    return true;
}

}  // namespace

SingleProfileTask* SingleProfileTask::instance() {
    if (g_singleProfileTask == nullptr) {
        g_singleProfileTask = new SingleProfileTask;
    }
    return g_singleProfileTask;
}

SingleProfileTask::~SingleProfileTask() {
    // A later instance() must not hand out the deleted object.
    if (g_singleProfileTask == this) {
        g_singleProfileTask = nullptr;
    }
}

SingleProfileTask* SingleProfileTask::setProfile(AVBased::IProfile* p) {
    profile = p != nullptr ? p->Clone() : nullptr;
    fillFromCurrentTask();
    return this;
}

bool SingleProfileTask::selectPrevTask() {
    if (taskView != nullptr) {
        taskView->SelectPrevTask();
    }
    return fillFromCurrentTask();
}

bool SingleProfileTask::selectNextTask() {
    if (taskView != nullptr) {
        taskView->SelectNextTask();
    }
    return fillFromCurrentTask();
}

bool SingleProfileTask::fillFromCurrentTask() {
    const QModelIndex current = taskView != nullptr ? taskView->GetCurrentIndex() : QModelIndex();
    TaskItem* task = current.isValid() ? taskView->GetModel()->ItemOfIndex(current) : nullptr;
    if (task == nullptr) {
        clearMedia();
        return false;
    }
    fillFromTask(task);
    return true;
}

void SingleProfileTask::clearMedia() {
    hasVideo = false;
    media = AVBased::TaskMediaInfo();
}

AVBased::TaskMediaInfo describeTaskMedia(const TaskItem* task, bool& hasVideo) {
    AVBased::TaskMediaInfo media;
    hasVideo = false;
    if (task == nullptr) {
        return media;
    }
    if (task->IsVideoFileKind()) {
        if (const auto* video = dynamic_cast<const VideoItem*>(task)) {
            describeStreams(video->GetAudioStreamInfo(), video->GetVideoStreamInfo(), media);
        }
    } else if (task->IsBDKind()) {
        if (const auto* disc = dynamic_cast<const BDItem*>(task)) {
            describeStreams(disc->getCurAudioStreamInfo(), disc->getCurVideoStreamInfo(), media);
        }
    } else if (task->IsDVDKind()) {
        if (const auto* disc = dynamic_cast<const DVDItem*>(task)) {
            describeDvdTitle(disc, media);
        }
    }
    hasVideo = media.vcodec != nullptr;
    return media;
}

void SingleProfileTask::fillFromTask(TaskItem* task) {
    if (task == nullptr || !(task->IsVideoFileKind() || task->IsBDKind() || task->IsDVDKind())) {
        return;
    }
    media = describeTaskMedia(task, hasVideo);
    taskName = task->GetTaskName();
    // The output lasts as long as the task's trimmed part.
    selectedDuration = static_cast<qint64>(TrimTimes::TrimmedLengthSeconds(
        task->GetTrimStart(), task->GetTrimEnd(), task->GetStartTime(), task->GetDuration()));
    checkedDuration = taskView != nullptr ? taskView->GetCheckedDuration() : 0;
    freeSpace =
        outputCombo != nullptr ? static_cast<qint64>(freeDiskSpace(outputCombo->currentText())) : 0;
}
