// The main window's own texts on its form (title and product-dependent
// tooltips), the frames that follow the task list, the status line and the
// skin.
#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QTextCodec>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ConversionDialog.h"
#include "OptionDialog.h"
#include "VideoEditorDialog.h"
#include "diskspace.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "profileSettings.h"
#include "sizetexts.h"
#include "ui_mymainwindow.h"

namespace {

// The keyword of the one product whose Blu-ray and ultimate kinds import
// DVDs from a drive through the disc button.
const char kDriveImportKeyword[] = "halvane_norbek_prime_xz";

}  // namespace

QString& sameAsSourceText() {
    // Taken before any catalog is installed, so English: a video product's
    // retranslation renews it, the other products keep it.
    static QString text = QStringLiteral("Save to the same destination folder as source file");
    return text;
}

void MyMainWindow::retranslateSameAsSourceEntry() {
    // The output box's entry is renamed with the text, so that choosing it
    // still means "beside each source" in the new language.
    const QString before = sameAsSourceText();
    sameAsSourceText() = QObject::tr("Save to the same destination folder as source file",
                                     "保存到与源文件相同的文件夹");
    const int entry =
        ui->outputComboBox->findText(before, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0) {
        ui->outputComboBox->setItemText(entry, sameAsSourceText());
    }
}

void MyMainWindow::retranslateUi_Win() {
    qDebug("%s: %s", Q_FUNC_INFO, "Start retranslateUi_Win");
    setWindowTitle(productTitle());
    qDebug("%s: %s", Q_FUNC_INFO, "set windows title");

    ui->splitButton->setToolTip(tr("Split selected task.", "分割选中的任务."));
    ui->cbxForcesubtitles->setToolTip(
        tr("Tick to show forced subtitles only", "勾选后只显示强制字幕"));
    const QString copyDisc = tr("Copy the entire disc ", "复制整张光盘 ");
    switch (g_appSettings.GetProductKind()) {
        case kVideo:
            ui->btnAddDir->setToolTip(tr("Add from folder", "从文件夹添加视频"));
            retranslateSameAsSourceEntry();
            break;
        case kDVD:
            ui->btnCDROM->setToolTip(tr("Import DVD from DVD ROM", "从光驱导入DVD"));
            ui->btnCopyAndBurn->setToolTip(copyDisc);
            break;
        case kBluray:
        case kUltimate:
            if (g_appSettings.GetAppsKeyWord() == kDriveImportKeyword) {
                ui->btnCDROM->setToolTip(tr("Import DVD from DVD ROM", "从光驱导入DVD"));
            }
            ui->btnCopyAndBurn->setToolTip(copyDisc);
            break;
        default:
            break;
    }
    qDebug("%s: %s", Q_FUNC_INFO, "set windows Actions Translation");
    retranslateActions();
    qDebug("%s: %s", Q_FUNC_INFO, "set windows Menus Translation");
}

void MyMainWindow::setTaskActFrameVisable(bool visible) {
    ui->taskListActFrame->setVisible(visible);
    const bool streamsHidden = g_appSettings.GetProductKind() == kVideo && !m_bMKV;
    ui->inputFrame->setVisible(visible && !streamsHidden);
}

void MyMainWindow::updateStatusBar() {
    initMessage(tr("Update Status Bar", "更新状态栏"));
    const quint64 free = freeDiskSpace(ui->outputComboBox->currentText());
    ui->lbDiskSpace->setText(tr("   Free disk space:", "   可用磁盘空间:") +
                             Tarvo::Utililty_Qt::sizeToString(free) + QStringLiteral("   "));
}

void MyMainWindow::updateSkin() {
    initMessage(tr("Update Application Skin", "更新应用程序皮肤"));
    initMessage(tr("Starting the main program", "正在启动主程序"));
    CSkinManager* skins = CSkinManager::instance();
    qApp->setStyleSheet(skins->GetStyleSheet(QStringLiteral("skin.css")));
    if (m_pProfileSettings != nullptr) {
        m_pProfileSettings->setComboStyleSheet(
            skins->GetStyleSheet(QStringLiteral("combobox.css")));
    }
    setFocusPolicy(Qt::NoFocus);
    if (m_pEditorDialog != nullptr) {
        m_pEditorDialog->updateSkin();
        m_pEditorDialog->setFocusPolicy(Qt::NoFocus);
    }
    if (m_pOptionDialog != nullptr) {
        m_pOptionDialog->setFocusPolicy(Qt::NoFocus);
    }
    if (m_pConversionDialog != nullptr) {
        m_pConversionDialog->setFocusPolicy(Qt::NoFocus);
    }
    setWindowIconForAll(QIcon(skins->GetCurrentSkinPath() + QStringLiteral("logo.png")));
}
