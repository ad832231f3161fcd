#include "ProfileTask.h"

#include <QComboBox>

#include "AVBased/profile.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TaskItemModel.h"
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

void SingleProfileTask::fillFromTask(TaskItem* task) {
    auto* video = dynamic_cast<VideoItem*>(task);
    if (task == nullptr || !task->IsVideoFileKind() || video == nullptr) {
        // Only media-file tasks carry stream records to describe; the
        // descriptor stays as it is for any other task.
        return;
    }
    clearMedia();
    taskName = task->GetTaskName();
    hasVideo = true;
    if (const AVBased::StreamInfo* audio = video->GetAudioStreamInfo()) {
        media.acodec = audio->codec;
        media.abitrate = audio->bitRate;
        media.sampleRate = audio->sampleRate;
        media.channels = audio->channels;
    }
    if (const AVBased::StreamInfo* stream = video->GetVideoStreamInfo()) {
        media.width = stream->width;
        media.height = stream->height;
        media.vcodec = stream->codec != nullptr ? stream->codec : kNoCodecName;
        media.vbitrate = stream->bitRate;
        media.fps = framesPerSecond(stream->frameRate);
    } else {
        hasVideo = false;
    }
    selectedDuration = taskView != nullptr ? taskView->GetSelectedDuration() : 0;
    checkedDuration = taskView != nullptr ? taskView->GetCheckedDuration() : 0;
    freeSpace =
        outputCombo != nullptr ? static_cast<qint64>(freeDiskSpace(outputCombo->currentText())) : 0;
}
