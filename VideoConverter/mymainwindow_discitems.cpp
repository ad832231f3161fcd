// Services of the main window on disc items once they are in the list: the
// preview sources they hold, the controls that follow a selected disc
// item's kind, the discs chosen for a full copy and the copy itself.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstring>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "AVBased/dvd.h"
#include "TarvoRuntime.h"
#include "CAppSettings.h"
#include "BDItem.h"
#include "BaseException.h"
#include "ConversionDialog.h"
#include "DVDItem.h"
#include "FolderProbe.h"
#include "MyMessageBox.h"
#include "TaskItemTreeView.h"
#include "foldertests.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "opticaldrives.h"
#include "pathnaming.h"
#include "sizetexts.h"
#include "sysutils_path.h"
#include "ui_mymainwindow.h"

namespace {

// How long the conversion window shows its copies before it starts them.
constexpr int kCopyStartDelayMs = 1000;
// How long a Blu-ray source still being opened is waited for before it goes.
constexpr int kSourceReadyWaitMs = 50000;

void setEnabledIf(QWidget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

// The name a disc's copy is made under: its loader's disc name, else fallback.
QString discCopyName(DVDItem* root) {
    AVBased::IAVImporter* importer = root->getImporter();
    auto* loader = importer != nullptr ? static_cast<AVBased::IDVDLoader*>(importer->GetInterface(
                                             AVBased::IMPORTER_INTERFACE_DVD_LOADER))
                                       : nullptr;
    const AVBased::DVDDiscInfo* info = loader != nullptr ? loader->GetDiscInfo() : nullptr;
    return info != nullptr && info->name != nullptr ? QString::fromUtf8(info->name)
                                                    : QStringLiteral("DVD");
}

// The name a Blu-ray disc's copy is made under: its volume name, else the
// name of the folder holding its BDMV folder.
QString blurayCopyName(BDItem* root) {
    if (!root->getDiscName().trimmed().isEmpty()) {
        return root->getDiscName();
    }
    const QString name = QFileInfo(QFileInfo(root->getDiscPath()).absolutePath()).fileName();
    return name.isEmpty() ? QStringLiteral("BLURAY") : name;
}

// What makes two disc paths one disc: a DVD loaded as its VIDEO_TS folder
// and as one of the IFO files in it, or through a link, is one disc.
QString sameDiscKey(const QString& discPath) {
    const QFileInfo disc(discPath);
    const bool ifo =
        disc.isFile() && disc.suffix().compare(QStringLiteral("IFO"), Qt::CaseInsensitive) == 0;
    const QFileInfo source(ifo ? disc.absolutePath() : disc.absoluteFilePath());
    const QString canonical = source.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(source.absoluteFilePath()) : canonical;
}

}  // namespace

void MyMainWindow::freeDiscSources(const QList<TaskItem*>& items) {
    for (TaskItem* item : items) {
        const auto found = m_discSources.find(item);
        if (found == m_discSources.end()) {
            continue;
        }
        if (m_pPreviewSource == found.value()) {
            m_pPreviewSource = nullptr;
        }
        if (auto* dvd = dynamic_cast<DVDItem*>(item)) {
            dvd->free();
        } else if (auto* bd = dynamic_cast<BDItem*>(item)) {
            // Its titles and chapters too: the item and they may be deleted
            // next (clear, eject), and none may then still be getting its
            // source from the timeline.
            bd->waitSourceReady(kSourceReadyWaitMs);
            for (TaskItem* below : item->GetDescendants()) {
                if (auto* part = dynamic_cast<BDItem*>(below)) {
                    part->waitSourceReady(kSourceReadyWaitMs);
                }
            }
            bd->free();
        }
        m_discSources.erase(found);
    }
}

bool MyMainWindow::reuseDiscSource(TaskItem* item) {
    const auto open = m_discSources.constFind(item);
    if (open != m_discSources.constEnd()) {
        m_pPreviewSource = open.value();
        return true;
    }
    QList<TaskItem*> others;
    for (auto it = m_discSources.constBegin(); it != m_discSources.constEnd(); ++it) {
        if (it.key()->IsDVDKind() == item->IsDVDKind() &&
            it.key()->IsBDKind() == item->IsBDKind()) {
            others.append(it.key());
        }
    }
    freeDiscSources(others);
    return false;
}

bool MyMainWindow::keepDiscSource(TaskItem* item, AVBased::IAVSource* source) {
    m_pPreviewSource = source;
    if (source == nullptr) {
        return false;
    }
    m_discSources.insert(item, source);
    return true;
}

QList<TaskItem*> MyMainWindow::getFullDiscCopySelectedTaskItemList() {
    // Every disc of the list with a title or chapter checked, in list
    // order, whichever row is selected.
    TaskItemTreeView* view = ui->TaskTreeView;
    QList<TaskItem*> discs;
    for (int row = 0; row < view->GetTaskCount(); ++row) {
        TaskItem* disc = view->GetTask(row);
        if (disc != nullptr && (disc->IsDVDKind() || disc->IsBDKind()) &&
            TaskItem::HasCheckedItem(disc)) {
            discs.append(disc);
        }
    }
    return discs;
}

void MyMainWindow::updatePlayFrameUIForBDDVD(int kind) {
    if (kind == TaskItem::KIND_VIDEO_FILE || kind == TaskItem::KIND_AUDIO_FILE) {
        return;
    }
    on_invokedUpdateUIControl();
    updateProfileControls();
    const bool root = kind == TaskItem::KIND_DVD_DISC || kind == TaskItem::KIND_BD_FILE_MODE_DISC ||
                      kind == TaskItem::KIND_BD_TITLE_MODE_DISC;
    QWidget* pane = ui->playerFrame;
    const auto button = [pane](const char* name) {
        return pane->findChild<QWidget*>(QLatin1String(name));
    };
    if (root) {
        if (m_pPlayingItem == nullptr) {
            for (const char* name : {"playButton", "pauseButton", "stopButton"}) {
                setEnabledIf(button(name), false);
            }
        }
        setEnabledIf(button("captureButton"), false);
        setEnabledIf(button("playerSlider"), false);
        setEnabledIf(button("openCaptureButton"), true);
    }
    // A disc root is no picture to edit; its titles, chapters and stream
    // files are.
    ui->editButton->setEnabled(!root);
    for (QAction* action : {editAction, renameAction}) {
        if (action != nullptr) {
            action->setEnabled(!root);
        }
    }
    if (root && playAction != nullptr) {
        playAction->setEnabled(false);
    }
}

QString MyMainWindow::discOutputFolder(const QString& discPath) const {
    const QString chosen = ui->outputComboBox->currentText();
    if (chosen != sameAsSourceText()) {
        return chosen;
    }
    // Beside the disc: the folder holding its VIDEO_TS folder (also for one
    // of its IFO files), or an image's folder, when it can be written; else
    // the user's videos folder. A disc in a drive leaves with its outputs
    // when ejected, so those go to the videos folder too.
    if (discDriveOfPath(opticalDriveProvider().drives(), discPath) != nullptr) {
        return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    }
    const QFileInfo disc(discPath);
    QDir holder = disc.isDir() ? QDir(disc.absoluteFilePath()) : disc.absoluteDir();
    if (disc.isDir() || disc.suffix().compare(QStringLiteral("IFO"), Qt::CaseInsensitive) == 0) {
        holder.cdUp();
    }
    const QString beside = holder.absolutePath();
    if (isDirWritable(beside, false)) {
        return beside;
    }
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

void MyMainWindow::on_btnCopyAndBurn_clicked() {
    doFullDiscCopyOnly();
}

void MyMainWindow::doFullDiscCopyOnly() {
    qDebug("%s", Q_FUNC_INFO);
    if (ui->cbMerge->isChecked()) {
        QMessageBox box(QMessageBox::Warning, productTitle(),
                        tr("\"Merge into one file\" feature is not applicable to \"Full disc "
                           "copy\" . Please uncheck \"Merge into one file\" on Program Main "
                           "Interface and try again.",
                           "\"合并成一个文件\"功能不适用于\"整盘复制\"。请在程序主界面上取消勾选"
                           "\"合并成一个文件\"后重试。"));
        box.exec();
        return;
    }
    MainUiPlayerClose();
    GetTarvoException()->Clear();
    const auto tell = [this](const QString& text) {
        MyMessageBox box(this);
        box.setWindowTitle(productTitle());
        box.setIcon(QMessageBox::Warning);
        box.setText(text);
        box.exec();
    };
    // The chosen folder must take a file as it is: it is not made. A file
    // made there to see it goes again at once (TarvoBased::probeFolder).
    const QString chosen = ui->outputComboBox->currentText();
    if (chosen != sameAsSourceText()) {
        const TarvoBased::FolderProbe probe =
            chosen.isEmpty() ? TarvoBased::FolderProbe{}
                             : TarvoBased::probeFolder(QFile::encodeName(chosen).toStdString());
        if (!probe.left.empty()) {
            const QString left = QFile::decodeName(probe.left.c_str());
            qWarning("%s: left %s", Q_FUNC_INFO, qUtf8Printable(left));
            tell(tr("The empty file made to see that the output folder takes files could not be "
                    "removed: %1. Remove it yourself.",
                    "为检查输出文件夹能否写入而创建的空文件无法删除：%1。请自行删除。")
                     .arg(QDir::toNativeSeparators(left)));
        }
        if (!probe.takesFiles) {
            qWarning("%s: \"%s\" takes no file: %s", Q_FUNC_INFO, qUtf8Printable(chosen),
                     std::strerror(probe.error));
            tell(tr("Output directory is unavailable, please select another folder.",
                    "输出目录不可用，请选择其他文件夹。"));
            return;
        }
    }
    const QList<TaskItem*> discs = getFullDiscCopySelectedTaskItemList();
    if (discs.isEmpty()) {
        // The button stays offered on a disc whose checks were all taken
        // off: a press says why it copies nothing.
        tell(
            tr("No disc is copied: no title or chapter of a DVD or Blu-ray disc in the list is "
               "checked. Check a title or chapter of each disc to copy.",
               "未复制任何光盘：列表中没有勾选任何 DVD 或蓝光光盘的标题或章节。请勾选要复制的"
               "每张光盘的标题或章节。"));
        return;
    }
    m_pConversionDialog->ClearTasks();
    m_pConversionDialog->SetupConversion(m_pAVManager, true);
    if (!m_pConversionDialog->SetupConversion(m_pAVManager, false)) {
        return;
    }
    AVBased::IProfile* copyProfile = fullDiscCopyProfile();
    QStringList handled;
    QStringList refused;
    int added = 0;
    for (TaskItem* task : discs) {
        auto* dvd = dynamic_cast<DVDItem*>(task);
        auto* bd = dynamic_cast<BDItem*>(task);
        if (dvd == nullptr && bd == nullptr) {
            continue;
        }
        const QString source = dvd != nullptr ? dvd->getDiscPath() : bd->getDiscPath();
        const QString key = sameDiscKey(source);
        if (handled.contains(key)) {
            continue;
        }
        handled.append(key);
        if (!task->IsFullDiscCopy()) {
            refused.append(QDir::toNativeSeparators(source));
            continue;
        }
        if (copyProfile == nullptr) {
            continue;
        }
        // Beside the source: a folder of the disc's, or the user's videos
        // folder, which a fresh account may not have yet.
        const QString folder = discOutputFolder(source);
        if (chosen == sameAsSourceText() &&
            (!ensureDirectory(folder, true) || !isDirWritable(folder, false))) {
            tell(tr("Output directory is unavailable, please select another folder.",
                    "输出目录不可用，请选择其他文件夹。"));
            return;
        }
        const QString name =
            removeIllegalFileNameChars(dvd != nullptr ? discCopyName(dvd) : blurayCopyName(bd));
        const QString wanted = QString::fromStdString(TarvoBased::append_path_delimiter(
                                   folder.toUtf8().toStdString())) +
                               name;
        const QString destination = QString::fromStdString(
            makePath(name.toUtf8().constData(), wanted.toUtf8().constData()));
        const char* kind =
            dvd != nullptr ? AVBased::CONVERT_SOURCE_DVD : AVBased::CONVERT_SOURCE_BD;
        if (m_pConversionDialog->AddTask(copyProfile, kind, source, destination)) {
            ++added;
        } else {
            qWarning("%s: %s is not copied: %s", Q_FUNC_INFO, qUtf8Printable(source),
                     GetTarvoException()->GetMessage());
        }
    }
    // An image the configuration keeps from whole copies is named, also
    // beside discs that are copied.
    if (!refused.isEmpty()) {
        tell(tr("A disc loaded from an image file cannot be copied whole:<br>%1",
                "从映像文件加载的光盘不能整盘复制:<br>%1")
                 .arg(refused.join(QStringLiteral("<br>"))));
    }
    if (handled.size() > refused.size() && copyProfile == nullptr) {
        tell(tr("The full disc copy profile cannot be read; no disc is copied.",
                "无法读取整盘复制配置文件，未复制任何光盘。"));
    }
    if (added == 0) {
        return;
    }
    m_pConversionDialog->show();
    QTimer::singleShot(kCopyStartDelayMs, m_pConversionDialog,
                       &ConversionDialog::on_startButton_clicked);
}
