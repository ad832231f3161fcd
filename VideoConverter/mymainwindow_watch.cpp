// The main window's watched sources: the registration of imported sources
// with the source watcher and of the output folder with the free-disk-space
// watcher, the removal of the tasks whose source has vanished, the
// suspension of the conversion when the output folder's file system runs
// full, and the subtree queries the deletion of a task uses.
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QTextCodec>

#include "CAppSettings.h"
#include "ConversionDialog.h"
#include "CustomFileInfo.h"
#include "MCustomFileInfoWatcher.h"
#include "MFileSystemWatcher.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "diskspace.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// How long after start-up the free-disk-space watcher begins to measure.
constexpr int kFreeSpaceWatchDelayMs = 3000;

}  // namespace

void MyMainWindow::initFileSystemWatcher() {
    initMessage(tr("Init File System Watcher", "初始化文件系统监视器"));
    m_pFileWatcher = new MFileSystemWatcher(this);
    connect(m_pFileWatcher, &MFileSystemWatcher::customFileChanged, this,
            &MyMainWindow::foundWatchFileOrDirChange);
    connect(m_pFileWatcher, &MFileSystemWatcher::customDirectoryChanged, this,
            &MyMainWindow::foundWatchFileOrDirChange);
    // Never given a path, so it never reports; kept for the edited-file
    // watching it stands for.
    m_pEditFileWatcher = new MFileSystemWatcher(this);
    connect(m_pEditFileWatcher, &MFileSystemWatcher::customFileChanged, this,
            &MyMainWindow::foundWatchFileOrDirChange);
    connect(m_pEditFileWatcher, &MFileSystemWatcher::customDirectoryChanged, this,
            &MyMainWindow::foundWatchFileOrDirChange);
}

void MyMainWindow::initFileInfoWatcher() {
    initMessage(tr("Init FileInfo Watcher", "初始化文件信息监视器"));
    m_pFileInfoWatcher = new MCustomFileInfoWatcher(this);
    registerCustomFileInfoMetaType();
    connect(m_pFileInfoWatcher, &MCustomFileInfoWatcher::suspendtask, this,
            &MyMainWindow::needToSuspendTask);
    connect(m_pFileInfoWatcher, &MCustomFileInfoWatcher::canceltask, this,
            &MyMainWindow::needToSuspendTask);
    // The output folder is registered by readSettings, a later step; the
    // watcher measures whatever it holds from then on.
    m_pFileInfoWatcher->startWatcherDelaySpecialMsec(kFreeSpaceWatchDelayMs);
}

bool MyMainWindow::addPathToFileSystemWatcher(MFileSystemWatcher* watcher, const QString& path) {
    qDebug("%s", Q_FUNC_INFO);
    if (watcher == nullptr) {
        return false;
    }
    watcher->addPath(path);
    return true;
}

bool MyMainWindow::removePathFromFileSystemWatcher(MFileSystemWatcher* watcher,
                                                   const QString& path) {
    qDebug("%s", Q_FUNC_INFO);
    if (watcher == nullptr) {
        return false;
    }
    watcher->removePath(path);
    return true;
}

bool MyMainWindow::addPathToFileInfoWatcher(MCustomFileInfoWatcher* watcher, const QString& path) {
    qDebug("%s", Q_FUNC_INFO);
    if (watcher == nullptr) {
        return false;
    }
    watcher->addCustomFileInfo(CustomFileInfo(path));
    return true;
}

bool MyMainWindow::removePathFromFileInfoWatcher(MCustomFileInfoWatcher* watcher,
                                                 const QString& path) {
    qDebug("%s", Q_FUNC_INFO);
    if (watcher == nullptr) {
        return false;
    }
    watcher->removeCustomFileInfo(CustomFileInfo(path));
    return true;
}

void MyMainWindow::foundWatchFileOrDirChange(const QString& path) {
    auto* watcher = qobject_cast<MFileSystemWatcher*>(sender());
    qDebug("%s: path = %s, sender = %p", Q_FUNC_INFO, qUtf8Printable(path),
           static_cast<void*>(watcher));
    const bool exists = QFileInfo::exists(path);
    if (watcher == m_pFileWatcher && watcher != nullptr && !exists) {
        removePathFromFileSystemWatcher(m_pFileWatcher, path);
        removeVanishedSourceTasks(path);
    }
    if (ui->TaskTreeView->GetTaskCount() == 0) {
        exceptionProcess(true, true, true, true);
        on_clearButton_clicked();
    }
}

void MyMainWindow::removeVanishedSourceTasks(const QString& path) {
    // The path is watched once: of several tasks imported from it, the
    // first imported (of those this window still owns) goes and the others
    // stay.
    TaskItem* item = nullptr;
    for (TaskItem* task : qAsConst(m_taskItems)) {
        if (task != nullptr && m_itemSourcePaths.value(task) == path) {
            item = task;
            break;
        }
    }
    if (item == nullptr) {
        return;
    }
    const bool selectionWasSet = m_pSelectedItem != nullptr;
    // Of a Blu-ray disc's two roots the view shows one, which may be the
    // partner: both leave the view and the other windows before either is
    // deleted.
    QList<TaskItem*> leaving = bdPartnersOf(item);
    leaving.prepend(item);
    for (TaskItem* root : leaving) {
        ui->playerFrame->removeItem(root, true);
        m_pEditorDialog->removeItem(root, true);
    }
    const QList<TaskItem*> open = m_videoTasks.GetItemSources().keys();
    for (TaskItem* holder : open) {
        if (holder != nullptr && item->ContainsItem(holder)) {
            MainUiPlayerClose();
            break;
        }
    }
    freeItemSources(item);
    const QString fileName = item->IsVideoFileKind() ? item->GetTaskName() : QString();
    for (TaskItem* root : leaving) {
        ui->TaskTreeView->TakeTask(root);
    }
    emit sendDeleteTaskItem(item);
    if (selectionWasSet && m_pSelectedItem == nullptr) {
        // The selected task went with its source: no other row takes its
        // place, and nothing of it stays in the controls.
        ui->TaskTreeView->SelectIndex(QModelIndex());
        shouldSelectItem();
        for (QComboBox* box : {ui->subtitleComboBox, ui->audioComboBox, ui->videoComboBox}) {
            box->clear();
        }
    }
    // Told after the task is gone: the box runs a nested event loop, in
    // which no pointer to it may be pending. Disc folders go without a
    // message.
    if (!fileName.isEmpty()) {
        qDebug(" START %s", "notifyUser");
        Tarvo::Utililty_Qt::notifyUser(
            tr("The source file \"%1\" doesn't exist.", "源文件\"%1\"不存在。").arg(fileName),
            QString(), QMessageBox::Ok, QMessageBox::Warning, QString());
        qDebug(" END %s", "notifyUser");
    }
}

void MyMainWindow::exceptionProcess(bool closeConversion, bool closeEditor, bool, bool) {
    if (closeConversion && m_pConversionDialog != nullptr && m_pConversionDialog->isVisible()) {
        m_pConversionDialog->close();
    }
    if (closeEditor && m_pEditorDialog != nullptr && m_pEditorDialog->isVisible()) {
        m_pEditorDialog->close();
    }
}

bool MyMainWindow::findPlayingItem(TaskItem* item, TaskItem*& found) {
    if (item == nullptr) {
        return false;
    }
    if (item->IsPlaying()) {
        found = item;
        return true;
    }
    for (TaskItem* descendant : item->GetDescendants()) {
        if (descendant->IsPlaying()) {
            found = descendant;
            return true;
        }
    }
    return false;
}

bool MyMainWindow::isSelectedItemInTree(TaskItem* item) {
    if (item == nullptr || m_pSelectedItem == nullptr) {
        return false;
    }
    return item == m_pSelectedItem || item->ContainsItem(m_pSelectedItem);
}

void MyMainWindow::needToSuspendTask(const CustomFileInfo& info) {
    qDebug("%s", Q_FUNC_INFO);
    const QString path = info.path();
    const QString snapshotFolder =
        m_pOptionDialog != nullptr ? m_pOptionDialog->getSnapSavePath() : QString();
    const QString quote = QStringLiteral("\"");
    if (!snapshotFolder.isEmpty() && path == snapshotFolder) {
        tellUserWarning(
            tr("Warning: The free disc space on Drive %3<font color=blue >%2</font>%3 with "
               "the snapshot output path %3<font color=blue >%1</font>%3 is less than 500M. "
               "Please change the output path via "
               "%3<b>Options->Snapshots->Browse</b>%3.",
               "警告：快照输出路径 %3<font color=blue >%1</font>%3 所在的驱动器 "
               "%3<font color=blue >%2</font>%3 的可用磁盘空间不足500M。请通过 "
               "%3<b>选项->快照->浏览</b>%3 更改输出路径。")
                .arg(path.toHtmlEscaped(), findDriveOfPath(snapshotFolder).toHtmlEscaped(), quote));
    }
    if (!m_strOutputDir.isEmpty() && path == m_strOutputDir) {
        emit sendPromptlySuspendTaskSignal();
        tellUserWarning(
            tr("Warning: The free disc space on Drive %3<font color=blue >%2</font>%3 with "
               "the video output path %3<font color=blue >%1</font>%3 is less than 500M. "
               "Please clear up disc space or change the output path by clicking "
               "%3<b>Browse</b>%3 on program main interface.",
               "警告：视频输出路径 %3<font color=blue >%1</font>%3 所在的驱动器 "
               "%3<font color=blue >%2</font>%3 的可用磁盘空间不足500M。请清理磁盘空间，"
               "或点击程序主界面上的 %3<b>浏览</b>%3 更改输出路径。")
                .arg(path.toHtmlEscaped(), findDriveOfPath(m_strOutputDir).toHtmlEscaped(), quote));
    }
}
