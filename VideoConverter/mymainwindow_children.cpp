// The start-up steps that create the main window's child windows and
// watchers and hand them their values: the task list, the preview pane, the
// conversion window, the editor, the options, about, split and
// recommended-products windows, the multi-stream dialog and the output
// folder list.
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QIcon>
#include <QToolButton>

#include "AboutDialog.h"
#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ConversionDialog.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "QCMultiStream.h"
#include "SplitDialogClass.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "WebViewDialog.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Task list column widths at screen multiple 1.
constexpr int kColumnWidths[][2] = {{1, 140}, {2, 80}, {3, 115}};
constexpr int kNameColumn = 1;

}  // namespace

void MyMainWindow::initTaskListView() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Task List View", "初始化任务列表视图"));
    const float multiple = CSkinManager::instance()->GetMultiple();
    for (const auto& column : kColumnWidths) {
        ui->TaskTreeView->setColumnWidth(column[0], static_cast<int>(column[1] * multiple));
    }
    // A wider window (maximised, say) gives the names room: the name column
    // shares the extra width with the destination column, which stretches
    // as the last one.
    ui->TaskTreeView->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    // The extra width goes to the task list; the preview pane keeps the
    // width the user gave it with the splitter.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    ui->TaskTreeView->setExpandsOnDoubleClick(false);
    ui->TaskTreeView->installEventFilter(this);
    m_videoTasks.SetTaskTreeView(ui->TaskTreeView);
    connectTaskListControls();
}

void MyMainWindow::initPlayerFrame() {
    qDebug("%s: %s", Q_FUNC_INFO, "Init PlayViewFrame");
    initMessage(tr("Init Player Frame", "初始化播放器框架"));
    PreviewFrame* preview = ui->playerFrame;
    connect(this, &MyWidget::resizeSignal, preview, &PreviewFrame::forceRepaint);
    connect(this, &MyMainWindow::sendDeleteTaskItem, preview, &PreviewFrame::on_deleteCurTaskItem);
    connect(this, &MyMainWindow::sendSetPlayTaskItem, preview, &PreviewFrame::on_setPlayingItem);
    connect(this, &MyMainWindow::sendSeletTaskItem, preview, &PreviewFrame::on_setNextItem);
    connect(this, &MyMainWindow::sendPlayQuestSignal, preview, &PreviewFrame::autoPlayOrPause);
    connect(preview, &PreviewFrame::sendPauseSignal, this, &MyMainWindow::on_PausePreview);
    connect(preview, &PreviewFrame::sendPlaySignal, this, &MyMainWindow::on_PlayPreview);
    // Direct: the source is open on the pane's player when the emit returns.
    connect(preview, &PreviewFrame::sendGetAvSouceSignal, this, &MyMainWindow::on_playerFrame_play,
            Qt::DirectConnection);
    connect(preview, &PreviewFrame::sendStopSignal, this, &MyMainWindow::on_StopPreview);
    connect(preview, &PreviewFrame::MakeNoise, this, &MyMainWindow::VoiceControlSystem);
    connect(this, &MyWidget::sig_active, this, &MyMainWindow::slt_onActived);
    connect(ui->TaskTreeView, &TaskItemTreeView::tasklistViewDoubleClicked, this,
            &MyMainWindow::slt_treeViewDoubleClick);
}

void MyMainWindow::initMultiStreamDialog() {
    qDebug("%s", Q_FUNC_INFO);
    m_pMultiStreamDialog = new QCMultiStream(this);
    if (m_bMXF) {
        m_pMultiStreamDialog->HideSubtitlePage();
    } else {
        m_pMultiStreamDialog->HideApplyToAllButton();
    }
    m_pMultiStreamManager = new QCMultiStreamManager;
    bindMultiStreamManager();
}

void MyMainWindow::initConveterDialog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Converter Dialog", "初始化转换对话框"));
    m_pConversionDialog = new ConversionDialog(this);
    m_pConversionDialog->setModal(true);
    m_pConversionDialog->setHideOnMinimize(false);
    connect(this, &MyMainWindow::sendPromptlySuspendTaskSignal, m_pConversionDialog,
            &ConversionDialog::slt_pauseTask);
    connect(m_pConversionDialog, &QDialog::accepted, this,
            &MyMainWindow::conversionDialog_accepted);
    connect(m_pConversionDialog, &MyWidget::minimizedSignal, this, &QWidget::showMinimized);
    connect(m_pConversionDialog, &ConversionDialog::ShutDownComputer, this,
            &MyMainWindow::ShutDownComputer);
    connect(m_pConversionDialog, &ConversionDialog::MakeNoise, this,
            &MyMainWindow::VoiceControlSystem);
    connectDispatchControls();
}

void MyMainWindow::initEditorDialog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Editor Dialog", "初始化编辑对话框"));
    m_pEditorDialog = new VideoEditorDialog(this);
    m_pEditorDialog->setHideOnMinimize(false);
    ui->editButton->setEnabled(false);
    m_pEditorDialog->SetAVManager(m_pAVManager);
    connect(m_pEditorDialog, &MyWidget::minimizedSignal, this, &QWidget::showMinimized);
    connect(this, &MyMainWindow::sendForbiddenFunctionForAudioProfile, m_pEditorDialog,
            &VideoEditorDialog::ForBiddenFunctionForAudioProfile);
    connect(this, &MyWidget::resizeSignal, m_pEditorDialog, &VideoEditorDialog::forceRepaint);
    connect(this, &MyMainWindow::sentSizeAndRatioToEditorDialog, m_pEditorDialog,
            &VideoEditorDialog::resetCurrentSizeAndRatioInfo);
    connectEditorDialog();
    m_pEditorDialog->ResetCropRatioLock();
}

void MyMainWindow::initOptionDialog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Options Dialog", "初始化选项对话框"));
    m_pOptionDialog = new OptionDialog(this);
    m_pOptionDialog->setHideOnMinimize(false);
    connect(m_pOptionDialog, &MyWidget::minimizedSignal, this, &QWidget::showMinimized);
    if (!g_appSettings.GetUpdateEnable()) {
        m_pOptionDialog->setUpdateSettingVisible(false, false);
    }
    m_pOptionDialog->setUpdateActMode(&g_appSettings.m_nUpdateActMode, g_appSettings.m_nUpdateDays);
    buildGPUInfos();
    buildConvertInfos();
    connectOptionDialog();
}

void MyMainWindow::initSignalSlot() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Signals and Slots", "初始化信号和槽"));
    connectStreamControls();
    connect(this, &MyMainWindow::sendUpdateUIControlStateSignal, this,
            &MyMainWindow::on_invokedUpdateUIControl);
    // After the preview pane's connection: the pane lets go of an item
    // before this window deletes it.
    connect(this, &MyMainWindow::sendDeleteTaskItem, this, &MyMainWindow::slt_deleteItem);
}

void MyMainWindow::initAboutDialog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init About Dialog", "初始化关于对话框"));
    m_pAboutDialog = new AboutDialog(this);
}

void MyMainWindow::initSplitDialog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Split Dialog", "初始化分割对话框"));
    m_pSplitDialog = new SplitDialogClass(this);
    m_pSplitDialog->setHideOnMinimize(true);
    connect(m_pSplitDialog, &SplitDialogClass::splitItemInfoList, this,
            &MyMainWindow::ParseSplitItem);
    connectTaskDialogs();
}

void MyMainWindow::initWebViewWindow() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init WebView Windows", "初始化网页视图窗口"));
    m_pWebViewDialog = new WebViewDialog(this);
    connectPageButtons();
}

void MyMainWindow::initUserCustomConfig() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init User Custom Config", "初始化用户自定义配置"));
    QComboBox* output = ui->outputComboBox;
    int current = output->findText(m_strOutputDir, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (current < 0) {
        output->insertItem(0, QIcon(), m_strOutputDir);
        current = 0;
    }
    // The output folder's entry, wherever it stands: the list may already
    // hold entries.
    output->setCurrentIndex(current);

    m_pOptionDialog->setNameFileMode(m_nNameFileMode);
    m_pOptionDialog->setSnapFormat(m_nSnapFormat);
    m_pOptionDialog->setSnapSavePath(m_strSnapSavePath);
    m_pOptionDialog->setSnapDeinterlace(m_bSnapDeinterlace);
    ui->playerFrame->SetSnapshotFormat(m_nSnapFormat);
    ui->playerFrame->SetSnapshotPath(m_strSnapSavePath);
    ui->playerFrame->SetSnapshotDeinterlace(m_bSnapDeinterlace);

    const int kind = g_appSettings.GetProductKind();
    if ((kind == kVideo || kind == kUltimate) &&
        output->findText(sameAsSourceText(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        output->addItem(QIcon(), sameAsSourceText());
    }
}

void MyMainWindow::initAVManagerOptions() {
    qDebug("%s", Q_FUNC_INFO);
    resetFontsPath();
    sendGPUEnabledOption();
}
