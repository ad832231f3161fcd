#include "ProfileTask.h"

#include <QComboBox>
#include <QFileInfo>

#include "AVBased/profile.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TaskItemModel.h"
#include "TrimTimes.h"
#include "diskspace.h"

namespace {

SingleProfileTask* g_singleProfileTask = nullptr;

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
    hasTask = false;
    hasVideo = false;
    sourceSize = 0;
    media = AVBased::TaskMediaInfo();
    m_source = TaskProfileSource();
}

void SingleProfileTask::fitProfile(AVBased::IProfile* profile,
                                   AVBased::IDeviceProfile* device) const {
    TaskOutputProfile::Fit(profile, m_source, device);
}

void SingleProfileTask::fillFromTask(TaskItem* task) {
    if (task == nullptr || !(task->IsVideoFileKind() || task->IsBDKind() || task->IsDVDKind())) {
        return;
    }
    m_source = TaskProfileSource::FromTask(task);
    media = m_source.Describe();
    hasVideo = media.vcodec != nullptr;
    // A disc's own row gives no stream: its titles are the tasks.
    hasTask = hasVideo || media.acodec != nullptr;
    taskName = task->GetTaskName();
    sourceSize = task->IsVideoFileKind() ? QFileInfo(task->GetTaskFullPath()).size() : 0;
    // The output lasts as long as the task's trimmed part.
    selectedDuration = TrimTimes::TrimmedLengthSeconds(task->GetTrimStart(), task->GetTrimEnd(),
                                                       task->GetStartTime(), task->GetDuration());
    checkedDuration = taskView != nullptr ? taskView->GetCheckedDuration() : 0;
    freeSpace =
        outputCombo != nullptr ? static_cast<qint64>(freeDiskSpace(outputCombo->currentText())) : 0;
}
