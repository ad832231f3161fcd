// The window's controls kept in step with the task list: the convert button
// and the actions that follow the task buttons, the buttons and actions for
// the selected task, the page of the task area, the Blu-ray file-mode button
// and the space bar on the task list.
#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QToolButton>
#include <initializer_list>
#include <utility>

#include "LiftWidget.h"
#include "PreviewFrame.h"
#include "CAppSettings.h"
#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

void MyMainWindow::on_invokedUpdateUIControl() {
    ui->converterButton->setEnabled(!collectTaskItems(false).isEmpty());

    // An action is where its button is: enabled with it, and visible only
    // while the button is on screen (not before the window is shown, nor
    // while the task buttons are hidden).
    const std::pair<QAction*, QWidget*> followers[] = {
        {deleteAction, ui->deleteButton},         {moveUpAction, ui->moveUPButton},
        {moveDownAction, ui->moveDownButton},     {editAction, ui->editButton},
        {propertiesAction, ui->propertiesButton}, {splitAction, ui->splitButton},
    };
    for (const auto& follower : followers) {
        if (follower.first != nullptr) {
            follower.first->setEnabled(follower.second->isEnabled());
            follower.first->setVisible(follower.second->isVisible());
        }
    }
    if (playAction != nullptr) {
        if (auto* play = ui->playerFrame->findChild<QWidget*>(QStringLiteral("playButton"))) {
            playAction->setEnabled(play->isEnabled());
        }
    }
}

void MyMainWindow::SetEnabledAfterSelectedTask(bool enable, TaskItem* task) {
    const auto setEnabled = [](QAction* action, bool enabled) {
        if (action != nullptr) {
            action->setEnabled(enabled);
        }
    };
    setEnabled(clearAction, true);
    // The preview's play button follows the selected task while the
    // preview shows none: disc roots do not play.
    if (m_pPlayingItem == nullptr) {
        const int kind = task != nullptr ? task->GetKind() : TaskItem::KIND_NEW;
        const bool root = kind == TaskItem::KIND_DVD_DISC ||
                          kind == TaskItem::KIND_BD_FILE_MODE_DISC ||
                          kind == TaskItem::KIND_BD_TITLE_MODE_DISC;
        if (auto* play = ui->playerFrame->findChild<QWidget*>(QStringLiteral("playButton"))) {
            play->setEnabled(enable && !root);
        }
    }
    // The Blu-ray mode switch is no control of this window.
    ui->fileModeButton->hide();
    if (task == nullptr) {
        for (QWidget* button : std::initializer_list<QWidget*>{
                 ui->editButton, ui->btnCopyAndBurn, ui->splitButton, ui->inputFrame,
                 ui->propertiesButton, ui->moveUPButton, ui->moveDownButton, ui->deleteButton}) {
            button->setEnabled(enable);
        }
        if (g_appSettings.GetProductKind() == kUltimate) {
            setEnabled(viewSubchapterAction, false);
            setEnabled(m_hideSubchapterAction, false);
        }
        for (QAction* action : {renameAction, checkSubchapterAction, unCheckSubchapterAction,
                                openFileLocationAction}) {
            setEnabled(action, enable);
        }
    } else if (task->IsVideoFileKind()) {
        ui->editButton->setEnabled(enable);
        ui->splitButton->setEnabled(enable);
        ui->propertiesButton->setEnabled(enable);
        ui->propertiesButton->setVisible(enable);
        // The stream row is the discs' in the product that also takes
        // discs: a file's streams are chosen in its properties there, and a
        // file row offers no disc copy.
        if (g_appSettings.GetProductKind() == kUltimate) {
            ui->inputFrame->setVisible(enable);
            ui->inputFrame->setEnabled(false);
            ui->btnCopyAndBurn->setEnabled(false);
        } else {
            ui->inputFrame->setVisible(m_bMKV && enable);
            ui->inputFrame->setEnabled(m_bMKV && enable);
        }
        // Tasks below another one keep their place with the MKV flag.
        const bool nested = m_bMKV && task->Parent() != nullptr &&
                            task->Parent() != ui->TaskTreeView->GetModel()->RootItem();
        for (QWidget* button : {ui->moveUPButton, ui->moveDownButton, ui->deleteButton}) {
            button->setEnabled(enable && !nested);
        }
        for (QAction* action :
             {renameAction, checkAllAction, uncheckAllAction, openFileLocationAction}) {
            setEnabled(action, enable);
        }
    } else if (task->IsDVDKind() || task->IsBDKind()) {
        const int kind = task->GetKind();
        const bool root = kind == TaskItem::KIND_DVD_DISC ||
                          kind == TaskItem::KIND_BD_FILE_MODE_DISC ||
                          kind == TaskItem::KIND_BD_TITLE_MODE_DISC;
        // Titles and chapters are edited and split like files; a disc root
        // is neither.
        ui->editButton->setEnabled(enable && !root);
        ui->splitButton->setEnabled(enable && !root);
        // A Blu-ray row offers the whole-disc copy unless its disc was
        // loaded from an image the configuration keeps from that; a DVD row
        // always does (the copy itself passes such an image over).
        const bool copy = enable && (task->IsDVDKind() || task->IsFullDiscCopy());
        ui->btnCopyAndBurn->setEnabled(copy);
        // The menu's copy is offered on a Blu-ray disc's titles, not on its
        // roots.
        setEnabled(fullDiscCopyAction, copy && !(task->IsBDKind() && root));
        ui->propertiesButton->hide();
        ui->inputFrame->setVisible(enable);
        ui->inputFrame->setEnabled(enable);
        for (QWidget* button : {ui->moveUPButton, ui->moveDownButton, ui->deleteButton}) {
            button->setEnabled(root && enable);
        }
        for (QAction* action : {renameAction, checkAllAction, uncheckAllAction}) {
            setEnabled(action, enable);
        }
        // A disc root is renamed nowhere; every disc row shows its disc.
        if (task->IsBDKind() && root) {
            setEnabled(renameAction, false);
        }
        setEnabled(openFileLocationAction, enable || (task->IsBDKind() && root));
    }
    if (task != nullptr) {
        const int kind = task->GetKind();
        const bool flat =
            kind == 2 || kind == 3 || kind == 8 || kind == 9 || kind == 13 || kind == 14;
        setEnabled(viewSubchapterAction, !flat);
        setEnabled(m_hideSubchapterAction, !flat);
        const bool noChapters = flat || kind == 4 || kind == 7 || kind == 10 || kind == 12;
        setEnabled(checkSubchapterAction, !noChapters && enable);
        setEnabled(unCheckSubchapterAction, !noChapters && enable);
    }
    emit sendUpdateUIControlStateSignal();
}

void MyMainWindow::get_lift(int page) {
    ui->stackedWidget->setCurrentIndex(page);
}

void MyMainWindow::on_fileModeButton_clicked() {
    m_bdFileMode = !m_bdFileMode;
    switchoverItemMode(m_bdFileMode);
}

bool MyMainWindow::playOrPauseOnSpace(QObject* watched, QEvent* event) {
    if (watched != ui->TaskTreeView || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) {
        return false;
    }
    bool previewReady = false;
    for (const char* name : {"playButton", "pauseButton"}) {
        if (auto* button = ui->playerFrame->findChild<QWidget*>(QLatin1String(name))) {
            previewReady = previewReady || button->isEnabled();
        }
    }
    if (!previewReady) {
        return false;
    }
    emit sendPlayQuestSignal();
    return true;
}

void MyMainWindow::connectTaskListControls() {
    // The form is set up on the frame's content widget, so slots named
    // after its widgets are not bound by name to this window: each is
    // connected here.
    TaskItemTreeView* view = ui->TaskTreeView;
    connect(view, &TaskItemTreeView::send_index, this, &MyMainWindow::get_lift);
    connect(view, &QAbstractItemView::clicked, this, [this] { shouldSelectItem(); });
    connect(view->GetCheckAllBox(), &QCheckBox::clicked, this, &MyMainWindow::on_checkAllBox_click);
    connect(view, &TaskItemTreeView::OutputChanged, this, &MyMainWindow::updateStatusBar);
    connect(view, &TaskItemTreeView::updownKeyActivated, this, [this] { shouldSelectItem(); });
    connect(view, &TaskItemTreeView::dragTaskList, this, &MyMainWindow::ParseDropEventList);
    connect(view, &TaskItemTreeView::OutputChanged, this, &MyMainWindow::on_invokedUpdateUIControl);

    LiftWidget* panel = ui->wLiftWidget;
    connect(panel, &LiftWidget::dragTaskList, this, &MyMainWindow::ParseDropEventList);
    connect(panel, &LiftWidget::sigAddFiles, this, &MyMainWindow::on_addVideoButton_clicked);
    connect(panel, &LiftWidget::sigAddFolder, this, &MyMainWindow::on_btnAddDir_clicked);
    connect(panel, &LiftWidget::sigBrowsebtnClick, this,
            &MyMainWindow::on_browseToolButton_clicked);

    connect(ui->addVideoButton, &QToolButton::clicked, this,
            &MyMainWindow::on_addVideoButton_clicked);
    connect(ui->btnAddDir, &QToolButton::clicked, this, &MyMainWindow::on_btnAddDir_clicked);
    connect(ui->deleteButton, &QToolButton::clicked, this, &MyMainWindow::on_deleteButton_clicked);
    connect(ui->clearButton, &QToolButton::clicked, this, &MyMainWindow::on_clearButton_clicked);
    connect(ui->moveUPButton, &QToolButton::clicked, this, &MyMainWindow::on_moveUPButton_clicked);
    connect(ui->moveDownButton, &QToolButton::clicked, this,
            &MyMainWindow::on_moveDownButton_clicked);
    connect(ui->fileModeButton, &QToolButton::clicked, this,
            &MyMainWindow::on_fileModeButton_clicked);
    connect(ui->propertiesButton, &QToolButton::clicked, this,
            &MyMainWindow::on_propertiesButton_clicked);
    connect(ui->btnCopyAndBurn, &QToolButton::clicked, this,
            &MyMainWindow::on_btnCopyAndBurn_clicked);
    connect(ui->btnCDROM, &QToolButton::clicked, this, &MyMainWindow::on_btnCDROM_clicked);
    connect(panel, &LiftWidget::sigCallDiscMenu, this, &MyMainWindow::callDiscLoadMenu);
}
