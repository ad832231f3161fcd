// The conversion dispatch of the main window: the Convert button starts the
// task-adding relay thread; its start runs the adding of the checked tasks
// in the GUI thread (converter set-up, output folder check, one job routine
// per task, the overwrite or skip notice), and its end shows and starts the
// conversion window. Also the per-stream records of a multi-track profile
// and the split segments handed over by the split dialog.
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QTextCodec>
#include <QToolButton>

#include <exception>

#include "AVBased/avimporter.h"
#include "AVBased/profile.h"
#include "AddConverterTaskThread.h"
#include "BaseException.h"
#include "CAppSettings.h"
#include "ConversionDialog.h"
#include "BDItem.h"
#include "DVDItem.h"
#include "MyMessageBox.h"
#include "OptionDialog.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "TaskItem.h"
#include "VideoItem.h"
#include "foldertests.h"
#include "mediavalues.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// How long a Convert press waits for a relay run that has already been
// told to end.
constexpr unsigned long kRelayEndWaitMs = 2000;
// The device class of output profiles whose cards hold at most 4 GB a file.
constexpr int kFileSizeLimitedClass = 3;
// The product whose batches refuse discs in a drive when outputs go beside
// their sources.
constexpr int kProductUltimate = 4;

// A message box of this window titled with the product name.
void tellUser(QWidget* parent, const QString& text) {
    MyMessageBox box(parent);
    box.setWindowTitle(productTitle());
    box.setText(text);
    box.exec();
}

}  // namespace

void MyMainWindow::connectDispatchControls() {
    connect(ui->converterButton, &QToolButton::clicked, this,
            &MyMainWindow::on_converterButton_clicked);
    connect(ui->openButton, &QToolButton::clicked, this, &MyMainWindow::on_openButton_clicked);
    connect(ui->browseToolButton, &QToolButton::clicked, this,
            &MyMainWindow::on_browseToolButton_clicked);
    connect(m_pConversionDialog, &ConversionDialog::sigOpenOutputPath, this,
            &MyMainWindow::on_openButton_clicked);
    connect(m_pConversionDialog, &ConversionDialog::outputFilePathChanged, this,
            &MyMainWindow::slot_changeDestFileName);
}

void MyMainWindow::applyMultiStreamSettings(AVBased::IProfile* profile, bool reset) {
    if (m_pMultiStreamManager == nullptr) {
        return;
    }
    m_pMultiStreamManager->SetProfile(profile);
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    if (format == nullptr || format->GetProfileType() != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        return;
    }
    for (TaskItem* task : collectTaskItems(true)) {
        if (reset) {
            task->SetMergeTracks(false);
        }
        for (QCMultiStreamInfo* record : task->GetStreamInfoList()) {
            if (record == nullptr || (!reset && record->IsComplete())) {
                continue;
            }
            // Filling enables a record; a record that stays incomplete (a
            // subtitle without a language) is filled again at every
            // Convert, and a track the user left out stays out.
            const bool enabled = record->IsEnabled();
            m_pMultiStreamManager->FillStreamInfo(record);
            if (!reset) {
                record->SetEnabled(enabled);
            }
        }
    }
}

void MyMainWindow::on_converterButton_clicked() {
    applyMultiStreamSettings(m_pProfile, false);
    // Devices whose cards take at most 4 GB per file: whatever the answer,
    // the press goes on.
    int deviceClass = 0;
    AVBased::IProfileInfo* info = m_pProfile != nullptr ? m_pProfile->GetInfo() : nullptr;
    if (info != nullptr && classifyConverterError(info->GetID(), &deviceClass) &&
        deviceClass == kFileSizeLimitedClass) {
        showAutoSplitQuestion();
    }
    qDebug("%s", Q_FUNC_INFO);

    Internal::AddConverterTaskThread* relay = nullptr;
    for (QThread* thread : m_threads) {
        relay = qobject_cast<Internal::AddConverterTaskThread*>(thread);
        if (relay != nullptr) {
            break;
        }
    }
    if (relay == nullptr) {
        relay = new Internal::AddConverterTaskThread;
        m_threads.append(relay);
        connect(relay, &Internal::AddConverterTaskThread::singal_started, this,
                &MyMainWindow::callConverterProcess);
        connect(relay, &Internal::AddConverterTaskThread::singal_autostoped, this,
                &MyMainWindow::callConverterDialog);
        connect(relay, &Internal::AddConverterTaskThread::singal_stoped, m_pConversionDialog,
                &ConversionDialog::StopCurThreadAndClearTasks);
        connect(this, &MyMainWindow::sendAddConverterTaskOver, relay,
                &Internal::AddConverterTaskThread::on_reciveCanStopedSignal);
        connect(this, &MyMainWindow::stopAddConverterTaskSignal, relay,
                &Internal::AddConverterTaskThread::on_reciveStopSingal);
    }
    if (m_bDispatchRunning) {
        qDebug("%s: a dispatch is still adding tasks", Q_FUNC_INFO);
        return;
    }
    // The last run has been told to end but its thread may not have
    // returned yet: this press must not be lost to it.
    if (relay->isRunning() && !relay->wait(kRelayEndWaitMs)) {
        qWarning("%s: the last relay run has not ended", Q_FUNC_INFO);
        return;
    }
    m_bDispatchRunning = true;
    qDebug("%s, call pAddConverterTaskThread->start()", Q_FUNC_INFO);
    relay->start(QThread::InheritPriority);
}

void MyMainWindow::callConverterProcess() {
    qDebug("%s", Q_FUNC_INFO);
    DispatchEnd end = DispatchEnd::Stopped;
    try {
        end = dispatchCheckedTasks();
    } catch (...) {
        // Whatever was added is thrown away by the stop below; the user
        // learns that the batch could not be made.
        const QString reason = QString::fromUtf8(describe_last_exception().c_str());
        qWarning("%s: %s", Q_FUNC_INFO, qUtf8Printable(reason));
        fatalErrorText(productTitle(),
                       tr("You did not choose the item for conversion, please choose one item at "
                          "least.Or something went wrong, resulting in the failure to add the "
                          "conversion task.",
                          "您没有选择要转换的项目，请至少选择一项。或者出现了错误，导致添加转换"
                          "任务失败。") +
                           QLatin1Char('\n') + reason,
                       QMessageBox::Ok, QMessageBox::Critical, QString());
        end = DispatchEnd::Stopped;
    }
    m_bOpenTimelineUnsaved = false;
    m_bDispatchRunning = false;
    if (end == DispatchEnd::Over) {
        emit sendAddConverterTaskOver();
        QCoreApplication::processEvents();
        qDebug("%s, emit sendAddConverterTaskOver", Q_FUNC_INFO);
    } else {
        emit stopAddConverterTaskSignal();
        QCoreApplication::processEvents();
    }
}

bool MyMainWindow::checkOutputFolder(const QString& folder) {
    QString message;
    if (!ensureDirectory(folder, true)) {
        message = tr("Output directory is unavailable, please select another folder.",
                     "输出目录不可用，请选择其他文件夹。");
    } else if (!isDirWritable(folder, true)) {
        message = tr("Output directory is unwritable, please select another folder.",
                     "输出目录不可写，请选择其他文件夹。");
    }
    if (message.isEmpty()) {
        return true;
    }
    tellUser(this, message);
    return false;
}

bool MyMainWindow::confirmNameNotice() {
    const int rule = m_pOptionDialog->getNameFileMode();
    if (m_outputFileNames.isEmpty() ||
        (rule != OptionDialog::NAME_OVERWRITE && rule != OptionDialog::NAME_SKIP)) {
        return true;
    }
    const QString heading =
        rule == OptionDialog::NAME_OVERWRITE
            ? tr("The \"Overwrite\" is checked in the Options window. Now the following file(s) "
                 "of the same name(s) will be overwritten:\n\"",
                 "选项窗口中已勾选\"覆盖\"。以下同名文件将被覆盖：\n\"")
            : tr("The \"Skip\" is checked in the Options window. Now the following file(s) of "
                 "the same name will be skipped:\n\"",
                 "选项窗口中已勾选\"跳过\"。以下同名文件将被跳过：\n\"");
    MyMessageBox box(this);
    box.setWindowTitle(productTitle());
    box.setText(heading + m_outputFileNames.join(QStringLiteral("\"  ,  \"")) + QLatin1Char('"'));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setWindowModality(Qt::WindowModal);
    return box.exec() != QMessageBox::Cancel;
}

void MyMainWindow::tellOwnSourceRefusals() {
    if (m_ownSourceNames.isEmpty()) {
        return;
    }
    MyMessageBox box(this);
    box.setWindowTitle(productTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("The \"Overwrite\" is checked in the Options window, and the following "
                   "file(s) would be overwritten by their own conversion. They are not "
                   "converted; choose another output folder or the \"Rename\" rule:\n\"",
                   "选项窗口中已勾选\"覆盖\"，以下文件将被其自身的转换结果覆盖，因此不会转换；"
                   "请选择其他输出文件夹或\"重命名\"规则：\n\"") +
                m_ownSourceNames.join(QStringLiteral("\"  ,  \"")) + QLatin1Char('"'));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

MyMainWindow::DispatchEnd MyMainWindow::dispatchCheckedTasks() {
    m_pConversionDialog->ClearTasks();
    m_pConversionDialog->SetupConversion(m_pAVManager, true);
    if (!m_pConversionDialog->SetupConversion(m_pAVManager, false)) {
        qWarning("%s: no converter without an AV manager", Q_FUNC_INFO);
        return DispatchEnd::Stopped;
    }
    if (m_pProfile == nullptr || m_pProfile->GetFormat() == nullptr) {
        qWarning("%s: the current profile has no format", Q_FUNC_INFO);
        return DispatchEnd::Stopped;
    }
    MainUiPlayerClose();

    const QString folder = ui->outputComboBox->currentText();
    if (folder != sameAsSourceText() && !checkOutputFolder(folder)) {
        return DispatchEnd::Stopped;
    }
    const bool refuseDriveSources =
        folder == sameAsSourceText() && g_appSettings.GetProductKind() == kProductUltimate;

    adjustProfile();
    // Only the Overwrite rule lets an output replace a file, and only the
    // one at its name now.
    m_pConversionDialog->setReplaceExisting(m_pOptionDialog->getNameFileMode() ==
                                            OptionDialog::NAME_OVERWRITE);
    const bool merge = ui->cbMerge->isChecked();
    bool addedAny = false;
    m_outputFileNames.clear();
    m_ownSourceNames.clear();
    m_bOpenTimelineUnsaved = false;
    m_openTimelinePath.clear();

    const QList<TaskItem*> tasks = collectTaskItems(false);
    for (int i = 0; i < tasks.size(); ++i) {
        QCoreApplication::processEvents();
        TaskItem* task = tasks.at(i);
        // The list stays usable while tasks are added: a task deleted
        // meanwhile is passed over, never touched.
        const QList<TaskItem*> current = collectTaskItems(false);
        if (!current.contains(task)) {
            continue;
        }
        if (isItemFromCDROM(task)) {
            if (refuseDriveSources) {
                tellUser(this, tr("Fail to save files to the same destination folder as source "
                                  "file！Some source files are from optical drive. Please change "
                                  "the Output folder.",
                                  "无法将文件保存到与源文件相同的目标文件夹！部分源文件来自光驱。"
                                  "请更改输出文件夹。"));
                m_pConversionDialog->ClearTasks();
                return DispatchEnd::Stopped;
            }
            // One drive read from several places at once only seeks.
            m_pConversionDialog->applyMaxProcessCount(1);
        }
        m_bLastOfMerge = merge ? i + 1 == tasks.size() : true;
        auto* video = task->IsVideoFileKind() ? dynamic_cast<VideoItem*>(task) : nullptr;
        auto* dvd = task->IsDVDKind() ? dynamic_cast<DVDItem*>(task) : nullptr;
        auto* bd = task->IsBDKind() ? dynamic_cast<BDItem*>(task) : nullptr;
        if (video == nullptr && dvd == nullptr && bd == nullptr) {
            continue;
        }
        const QString destination = task->GetTaskDstName();
        m_destinationMap.insert(destination, task);
        const QString written = task->GetWrittenOutputPath();
        const bool added = video != nullptr ? AddConverterVideoTask(video, merge)
                           : dvd != nullptr ? AddConverterDVDTask(dvd, merge)
                                            : AddConverterBDTask(bd, merge);
        if (added) {
            addedAny = true;
        } else {
            m_destinationMap.remove(destination, task);
            // Nothing was handed over: the task keeps the names it had
            // (unless it left the list while it was being added).
            if (collectTaskItems(true).contains(task)) {
                task->SetWrittenOutputPath(written);
                task->SetTaskDstName(destination);
            }
        }
    }
    // A merged timeline whose last task was passed over still has to reach
    // its file before the converter opens it.
    saveOpenTimeline();
    m_pConversionDialog->EndAdd();

    tellOwnSourceRefusals();
    if (!confirmNameNotice()) {
        m_pConversionDialog->ClearTasks();
        return DispatchEnd::Stopped;
    }
    if (!addedAny && m_outputFileNames.isEmpty() && m_ownSourceNames.isEmpty() &&
        m_pConversionDialog->taskCount() == 0) {
        fatalErrorText(productTitle(),
                       tr("You did not choose the item for conversion, please choose one item at "
                          "least.Or something went wrong, resulting in the failure to add the "
                          "conversion task.",
                          "您没有选择要转换的项目，请至少选择一项。或者出现了错误，导致添加转换"
                          "任务失败。"),
                       QMessageBox::Ok, QMessageBox::Critical, QString());
    }
    return DispatchEnd::Over;
}

void MyMainWindow::callConverterDialog() {
    qDebug("%s", Q_FUNC_INFO);
    m_bAutoSplit = false;
    if (m_pConversionDialog->taskCount() > 0) {
        m_pConversionDialog->show();
        m_pConversionDialog->on_startButton_clicked();
    }
}

void MyMainWindow::ParseSplitItem(QStringList segments) {
    if (!segments.isEmpty() && m_pSelectedItem != nullptr) {
        m_pSelectedItem->SetSplitSegments(segments);
    }
}
