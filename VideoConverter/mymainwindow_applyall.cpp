// The editor's "apply to all" commands: the settings of one group (text
// watermark, image watermark, effects, crop, audio) as the editor shows them
// now, copied into every task of the list. Top-level tasks take them
// whatever their check state; the tasks below them only when checked.
#include <QDebug>
#include <cmath>

#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

void MyMainWindow::applyToAllTasks(const std::function<void(TaskItem*)>& copy, bool videoOnly) {
    TaskItemTreeView* view = ui->TaskTreeView;
    // The count is asked again before every row.
    for (int row = 0; row < view->GetTaskCount(); ++row) {
        TaskItem* task = view->GetTask(row);
        if (task == nullptr) {
            continue;
        }
        if (!videoOnly || task->HasVideo()) {
            copy(task);
        }
        QList<TaskItem*> below;
        TaskItem::CollectDescendants(task, below);
        for (TaskItem* child : below) {
            if (child->IsChecked() && (!videoOnly || child->HasVideo())) {
                copy(child);
            }
        }
    }
}

void MyMainWindow::VideoEditorTextWatermarkApplyToAll() {
    qDebug("%s", Q_FUNC_INFO);
    applyToAllTasks([this](TaskItem* task) { SetVideoEditorTextWatermarkInfo(task); }, false);
}

void MyMainWindow::VideoEditorImgWatermarkApplyToAll() {
    qDebug("%s", Q_FUNC_INFO);
    applyToAllTasks([this](TaskItem* task) { SetVideoEditorImgWatermarkInfo(task); }, false);
}

void MyMainWindow::VideoEditorEffectApplyToAll() {
    qDebug("%s", Q_FUNC_INFO);
    // The Effect page's values with the mirror, flip and turns.
    applyToAllTasks([this](TaskItem* task) { SetVideoEditorEffectInfo(task); }, false);
}

void MyMainWindow::VideoEditorAudioApplyToAll() {
    applyToAllTasks([this](TaskItem* task) { SetVideoEditorAudioInfo(task); }, false);
}

void MyMainWindow::VideoEditorCropApplyToAll() {
    qDebug("%s", Q_FUNC_INFO);
    double top = 0, left = 0, bottom = 1, right = 1;
    bool fit = true;
    m_pEditorDialog->GetCropRatio(top, left, bottom, right, fit);
    applyToAllTasks(
        [&](TaskItem* task) {
            // The same proportions on each task's own picture.
            const double w = std::trunc(task->m_dSourceVideoWidth);
            const double h = std::trunc(task->m_dSourceVideoHeight);
            task->SetCropRectF(CropRectF{static_cast<float>(left * w), static_cast<float>(top * h),
                                         static_cast<float>(right * w),
                                         static_cast<float>(bottom * h)});
            task->SetCropKeepAspect(fit);
        },
        true);
}
