// Upkeep of the task list after the imports have filled it: selection and
// focus row, deleting one task, clearing the list, the reset when it
// empties, the release of the owned items and their bookkeeping, moving and
// checking, the sub-chapter views, the Blu-ray mode switch and the
// collector of the tasks a conversion works on.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QToolButton>

#include "AVBased/avmanager.h"
#include "AVBased/player.h"
#include "PreviewFrame.h"
#include "PropertiesDialog.h"
#include "QCMultiStream.h"
#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// item followed by all its descendants, depth first.
QList<TaskItem*> withDescendants(TaskItem* item) {
    QList<TaskItem*> out;
    if (item != nullptr) {
        out.append(item);
        out.append(item->GetDescendants());
    }
    return out;
}

void setEnabledIf(QWidget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

}  // namespace

void MyMainWindow::MainUiPlayerClose() {
    if (ui->playerFrame != nullptr) {
        ui->playerFrame->playerClose();
    }
}

TaskItem* MyMainWindow::shouldSelectItem() {
    const QModelIndex index = ui->TaskTreeView->GetCurrentIndex();
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() == nullptr) {
        m_pSelectedItem = nullptr;
        SetEnabledAfterSelectedTask(false, nullptr);
        return nullptr;
    }
    TaskItem* item = ui->TaskTreeView->GetModel()->ItemOfIndex(index);
    m_focusRow = index.row();
    emit sendSeletTaskItem(item);
    if (item != nullptr) {
        updatePlayFrameUIForBDDVD(item->GetKind());
    }
    if (item != nullptr && item != m_pSelectedItem) {
        m_pSelectedItem = item;
        SetEnabledAfterSelectedTask(true, item);
        updateUIInfoForBD();
        updateUIInfoForDVD();
        updateUIInfoForMKV();
    }
    return item;
}

void MyMainWindow::setTasklistFocus(FOCUSCHANGE_EVENT event) {
    const int count = ui->TaskTreeView->GetTaskCount();
    if (event == FOCUS_TASKS_ADDED) {
        m_focusRow = count - 1;
    } else {
        if (count == 0) {
            return;
        }
        if (m_focusRow >= count) {
            m_focusRow = 0;
        }
    }
    if (m_focusRow >= 0 && m_focusRow < count) {
        ui->TaskTreeView->SelectRow(m_focusRow);
    }
}

void MyMainWindow::on_deleteButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* selected = ui->TaskTreeView->GetSelectedTask();
    if (selected == nullptr) {
        return;
    }
    freeDeletedItems(selected);
    ui->TaskTreeView->reset();
    ui->TaskTreeView->sendIndex();
    ResetWhenHasNoTask();
    setTasklistFocus(FOCUS_TASK_REMOVED);
    emit sendSeletTaskItem(shouldSelectItem());
}

void MyMainWindow::freeItemSources(TaskItem* item) {
    // Every open source below the item goes, the item's own included, and
    // so do those of the other root of the same Blu-ray disc, which leaves
    // the list with it.
    QList<TaskItem*> doomed = withDescendants(item);
    for (auto it = m_bdRootPairs.constBegin(); it != m_bdRootPairs.constEnd(); ++it) {
        if (it.key() == item && it.value() != nullptr) {
            doomed.append(withDescendants(it.value()));
        } else if (it.value() == item && it.key() != nullptr) {
            doomed.append(withDescendants(it.key()));
        }
    }
    freeDiscSources(doomed);
    const QMap<TaskItem*, AVBased::IAVSource*> open = m_videoTasks.GetItemSources();
    for (TaskItem* candidate : doomed) {
        if (!open.contains(candidate)) {
            continue;
        }
        if (auto* video = dynamic_cast<VideoItem*>(candidate)) {
            video->free();
        }
        m_videoTasks.ForgetItem(candidate);
        if (m_pPreviewSource == open.value(candidate)) {
            m_pPreviewSource = nullptr;
        }
    }
}

QList<TaskItem*> MyMainWindow::bdPartnersOf(TaskItem* item) const {
    QList<TaskItem*> partners;
    for (auto it = m_bdRootPairs.constBegin(); it != m_bdRootPairs.constEnd(); ++it) {
        if (it.value() == item && it.key() != nullptr && it.key() != item) {
            partners.append(it.key());
        }
    }
    for (auto it = m_bdRootPairs.constBegin(); it != m_bdRootPairs.constEnd(); ++it) {
        if (it.key() == item && it.value() != nullptr && it.value() != item &&
            !partners.contains(it.value())) {
            partners.append(it.value());
        }
    }
    return partners;
}

void MyMainWindow::announceDeletion(TaskItem* root) {
    // Those who hold pointers into the subtree (the preview pane first, by
    // the order of the connections) drop them, descendants from the last
    // one, before the root itself is announced.
    const QList<TaskItem*> descendants = root->GetDescendants();
    for (int i = descendants.size() - 1; i >= 0; --i) {
        emit sendDeleteTaskItem(descendants.at(i));
    }
    emit sendDeleteTaskItem(root);
}

void MyMainWindow::freeDeletedItems(TaskItem* item) {
    if (item == nullptr) {
        return;
    }
    MainUiPlayerClose();
    freeItemSources(item);
    TaskItem* parent = item->Parent();
    const bool nested = parent != nullptr && parent->GetKind() != TaskItem::KIND_ROOT;
    ui->TaskTreeView->TakeTask(item);

    // The hidden other root of the same Blu-ray disc leaves with the item.
    // It first leaves this window's lists, so that its own announcement
    // cannot delete the item while the item is still being announced; then
    // it is announced like the item and deleted here.
    const QList<TaskItem*> partners = bdPartnersOf(item);
    for (TaskItem* partner : partners) {
        m_taskItems.removeOne(partner);
        m_bdRootPairs.remove(partner);
        for (auto it = m_bdRootPairs.begin(); it != m_bdRootPairs.end();) {
            it = it.value() == partner ? m_bdRootPairs.erase(it) : std::next(it);
        }
    }
    for (TaskItem* partner : partners) {
        announceDeletion(partner);
        delete partner;
    }

    const bool owned = m_taskItems.contains(item);
    announceDeletion(item);
    if (nested && !owned) {
        // A title or chapter deleted on its own is in no list of this
        // window; nobody else deletes it.
        delete item;
    }
}

void MyMainWindow::forgetPointersInto(TaskItem* root) {
    // The kept pointers are only compared with the live subtree, never
    // followed: one of them may name a task that is gone already.
    const QList<TaskItem*> doomed = withDescendants(root);
    const QSet<TaskItem*> subtree(doomed.cbegin(), doomed.cend());
    for (TaskItem** kept :
         {&m_pSelectedItem, &m_pPlayingItem, &m_pTitleModeItem, &m_pFileModeItem}) {
        if (subtree.contains(*kept)) {
            *kept = nullptr;
        }
    }
    for (auto it = m_destinationMap.begin(); it != m_destinationMap.end();) {
        it = subtree.contains(it.value()) ? m_destinationMap.erase(it) : std::next(it);
    }
    // A window left open on such a task (its source vanished meanwhile)
    // closes without writing into it.
    if (m_pPropertiesDialog != nullptr && subtree.contains(m_pPropertiesDialog->taskItem())) {
        m_pPropertiesDialog->setTaskItem(nullptr);
        m_pPropertiesDialog->reject();
    }
    if (m_pMultiStreamDialog != nullptr && subtree.contains(m_pMultiStreamDialog->GetTaskItem())) {
        m_pMultiStreamDialog->reject();
    }
}

void MyMainWindow::forgetAllTaskPointers() {
    m_pSelectedItem = nullptr;
    m_pPlayingItem = nullptr;
    m_pTitleModeItem = nullptr;
    m_pFileModeItem = nullptr;
    m_destinationMap.clear();
}

void MyMainWindow::slt_deleteItem(TaskItem* item) {
    if (item == nullptr) {
        return;
    }
    // The release below deletes the other root of a Blu-ray disc too; every
    // pointer this window keeps into either subtree goes while they exist.
    forgetPointersInto(item);
    for (TaskItem* partner : bdPartnersOf(item)) {
        forgetPointersInto(partner);
    }
    releaseTaskItemFromContainer(item);
}

void MyMainWindow::releaseTaskItemFromContainer(TaskItem* item) {
    releaseItemsFromList(item);
    removeItemFromMap(item);
}

void MyMainWindow::releaseItemsFromList(TaskItem* item) {
    if (item == nullptr) {
        while (!m_taskItems.isEmpty()) {
            delete m_taskItems.takeLast();
        }
        return;
    }
    QList<TaskItem*> related = bdPartnersOf(item);
    related.append(item);
    for (TaskItem* doomed : related) {
        if (m_taskItems.removeOne(doomed)) {
            delete doomed;
        }
    }
}

void MyMainWindow::removeItemFromMap(TaskItem* item) {
    if (item == nullptr) {
        m_bdRootPairs.clear();
        m_itemSourcePaths.clear();
        return;
    }
    // Pointers are only compared here: the item may be deleted already.
    TaskItem* partner = m_bdRootPairs.value(item, nullptr);
    m_itemSourcePaths.remove(partner);
    const auto found = m_itemSourcePaths.constFind(item);
    if (found != m_itemSourcePaths.constEnd()) {
        const QString path = found.value();
        for (auto it = m_itemSourcePaths.begin(); it != m_itemSourcePaths.end();) {
            it = it.value() == path ? m_itemSourcePaths.erase(it) : std::next(it);
        }
    }
    m_bdRootPairs.remove(partner);
    m_bdRootPairs.remove(item);
    // A title-mode root is a value of its pair.
    for (auto it = m_bdRootPairs.begin(); it != m_bdRootPairs.end();) {
        it = it.value() == item ? m_bdRootPairs.erase(it) : std::next(it);
    }
    m_itemSourcePaths.remove(item);
}

void MyMainWindow::on_clearButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    MainUiPlayerClose();
    forgetAllTaskPointers();
    m_videoTasks.FreeOpenSources();
    freeDiscSources(m_discSources.keys());
    m_pPreviewSource = nullptr;
    ui->TaskTreeView->TakeAllTasks();
    emit sendDeleteTaskItem(nullptr);
    ResetWhenHasNoTask();
    ui->subtitleComboBox->clear();
    ui->audioComboBox->clear();
    ui->videoComboBox->clear();
    if (m_pAVManager != nullptr) {
        m_pAVManager->ReleaseUselessImporters();
    }
    emit sendUpdateUIControlStateSignal();
}

void MyMainWindow::ResetWhenHasNoTask() {
    if (ui->TaskTreeView->GetTaskCount() > 0) {
        if (!ui->taskListActFrame->isHidden()) {
            return;
        }
        setTaskActFrameVisable(true);
        ui->moveUPButton->setEnabled(true);
        ui->moveDownButton->setEnabled(true);
        ui->deleteButton->setEnabled(true);
        emit sendUpdateUIControlStateSignal();
        return;
    }
    ui->TaskTreeView->sendIndex();
    ui->stackedWidget->setCurrentIndex(0);
    emit sendDeleteTaskItem(nullptr);
    emit sendSeletTaskItem(nullptr);
    emit sendSetPlayTaskItem(nullptr);
    forgetAllTaskPointers();
    m_pPreviewImporter = nullptr;
    setEnabledIf(ui->editButton, false);
    setEnabledIf(ui->splitButton, false);
    setEnabledIf(ui->btnCopyAndBurn, false);
    for (QAction* action : {renameAction, propertiesAction, editAction, splitAction, deleteAction,
                            clearAction, checkAllAction, uncheckAllAction}) {
        if (action != nullptr) {
            action->setEnabled(false);
        }
    }
    setEnabledIf(ui->playerFrame->findChild<QWidget*>(QStringLiteral("playButton")), false);
    releaseItemsFromList(nullptr);
    removeItemFromMap(nullptr);
    ui->moveUPButton->setEnabled(false);
    ui->moveDownButton->setEnabled(false);
    ui->deleteButton->setEnabled(false);
    emit sendUpdateUIControlStateSignal();
    setTaskActFrameVisable(false);
    QCoreApplication::processEvents();
}

void MyMainWindow::switchoverItemMode(bool fileMode) {
    if (m_bdRootPairs.isEmpty()) {
        return;
    }
    MainUiPlayerClose();
    if (fileMode) {
        ui->fileModeButton->setChecked(true);
        ui->fileModeButton->setToolTip(
            tr("Click to switch Title Mode Only for Blu-ray", "点击切换到蓝光仅标题模式"));
        m_pTitleModeItem = m_pSelectedItem;
    } else {
        ui->fileModeButton->setChecked(false);
        ui->fileModeButton->setToolTip(
            tr("Click to switch File Mode Only for Blu-ray", "点击切换到蓝光仅文件模式"));
        m_pFileModeItem = m_pSelectedItem;
    }

    TaskItemTreeView* view = ui->TaskTreeView;
    QList<TaskItem*> former;
    for (int row = 0; row < view->GetTaskCount(); ++row) {
        TaskItem* task = view->GetTask(row);
        former.append(task);
        for (TaskItem* item : withDescendants(task)) {
            item->SetExpanded(view->isExpanded(view->GetTaskIndex(item)));
        }
    }
    view->TakeAllTasks();

    QList<TaskItem*> shown;
    for (TaskItem* task : former) {
        if (!fileMode && task->GetKind() == TaskItem::KIND_BD_FILE_MODE_DISC) {
            if (TaskItem* titleRoot = m_bdRootPairs.value(task, nullptr)) {
                shown.append(titleRoot);
            }
        } else if (fileMode && task->GetKind() == TaskItem::KIND_BD_TITLE_MODE_DISC) {
            shown.append(m_bdRootPairs.keys(task));
        } else {
            shown.append(task);
        }
    }
    for (TaskItem* task : shown) {
        view->AddTask(task);
    }
    for (TaskItem* task : shown) {
        for (TaskItem* item : withDescendants(task)) {
            view->setExpanded(view->GetTaskIndex(item), item->IsExpanded());
        }
    }
    TaskItem* restored = fileMode ? m_pFileModeItem : m_pTitleModeItem;
    if (restored != nullptr && view->GetTaskIndex(restored).isValid()) {
        view->SelectTask(restored);
    }
    view->setFocus();
}

void MyMainWindow::on_checkAllBox_click(bool checked) {
    ui->TaskTreeView->SetAllChecked(checked);
}

void MyMainWindow::on_moveUPButton_clicked() {
    ui->TaskTreeView->MoveSelectedTaskUp();
}

void MyMainWindow::on_moveDownButton_clicked() {
    ui->TaskTreeView->MoveSelectedTaskDown();
}

void MyMainWindow::on_propertiesButton_clicked() {
    MainUiPlayerPause();
    if (ui->TaskTreeView->GetSelectedTask() == nullptr) {
        if (ui->TaskTreeView->GetTaskCount() == 0) {
            return;
        }
        ui->TaskTreeView->SelectRow(0);
    }
    TaskItem* task = ui->TaskTreeView->GetSelectedTask();
    auto* video = dynamic_cast<VideoItem*>(task);
    if (video != nullptr && video->IsVideoFileKind() && m_pPropertiesDialog != nullptr) {
        m_pPropertiesDialog->setTaskItem(video);
    }
    if (m_pPropertiesDialog != nullptr) {
        m_pPropertiesDialog->setModal(true);
        m_pPropertiesDialog->show();
    }
}

void MyMainWindow::on_viewSubchapterAction_clicked() {
    ui->TaskTreeView->expandAll();
}

void MyMainWindow::on_m_hideSubchapterAction_clicked() {
    ui->TaskTreeView->expandToDepth(0);
}

QList<TaskItem*> MyMainWindow::collectTaskItems(bool all) {
    QList<TaskItem*> kept;
    TaskItemTreeView* view = ui->TaskTreeView;
    for (int row = 0; row < view->GetTaskCount(); ++row) {
        for (TaskItem* item : withDescendants(view->GetTask(row))) {
            if (!all && !item->IsChecked()) {
                continue;
            }
            const int kind = item->GetKind();
            if (item->IsVideoFileKind()) {
                kept.append(item);
            } else if (item->IsBDKind()) {
                if (kind != TaskItem::KIND_BD_FILE_MODE_DISC &&
                    kind != TaskItem::KIND_BD_TITLE_MODE_DISC) {
                    kept.append(item);
                }
            } else if (item->IsDVDKind() && kind != TaskItem::KIND_DVD_DISC) {
                const TaskItem* parent = item->Parent();
                const bool titleTaken =
                    kind == TaskItem::KIND_DVD_CHAPTER && parent != nullptr && parent->IsChecked();
                if (!titleTaken) {
                    kept.append(item);
                }
            }
        }
    }
    return kept;
}

void MyMainWindow::on_PlayPreview() {
    ui->TaskTreeView->viewport()->update();
}

void MyMainWindow::on_PausePreview() {
    ui->TaskTreeView->viewport()->update();
}
