// The small commands of the menus: leaving, checking all tasks or the
// sub-chapters of one, renaming, showing a source or the logs, the help,
// update and product pages, the about window, and the switches of the
// interface language and the skin.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextCodec>
#include <QTranslator>
#include <QUrl>

#include "AboutDialog.h"
#include "BDItem.h"
#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ConversionDialog.h"
#include "DVDItem.h"
#include "MyMessageBox.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "Translator.h"
#include "apppaths.h"
#include "filemanager.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Opens the address with the desktop's handler; false when there is an
// address but nothing could open it.
bool openAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    return url.isEmpty() || fileManager().open(url);
}

void checkDescendants(TaskItem* task, bool checked) {
    QList<TaskItem*> descendants;
    TaskItem::CollectDescendants(task, descendants);
    for (TaskItem* descendant : descendants) {
        descendant->SetChecked(checked);
    }
}

}  // namespace

void MyMainWindow::on_exitAction_triggered() {
    close();
}

void MyMainWindow::endOnSignal(int signalNumber) {
    qDebug("%s: ending on signal %d", Q_FUNC_INFO, signalNumber);
    if (m_pConversionDialog != nullptr && m_pConversionDialog->taskCount() > 0) {
        // The stop pass runs now; the window's release waits for it.
        m_pConversionDialog->hide();
        m_pConversionDialog->ClearTasks();
    }
    QApplication::quit();
}

void MyMainWindow::on_checkAllBox_check() {
    ui->TaskTreeView->GetCheckAllBox()->setChecked(true);
    ui->TaskTreeView->SetAllChecked(true);
}

void MyMainWindow::on_checkAllBox_uncheck() {
    ui->TaskTreeView->GetCheckAllBox()->setChecked(false);
    ui->TaskTreeView->SetAllChecked(false);
}

void MyMainWindow::on_aboutAction_triggered() {
    if (m_pAboutDialog != nullptr) {
        m_pAboutDialog->show();
    }
}

void MyMainWindow::on_RecommendedAction_triggered() {
    const std::string home = g_appSettings.GetHomePageURL();
    if (!home.empty() && !openAddress(home + "/products/")) {
        tellNothingOpened(QString::fromStdString(home + "/products/"));
    }
}

void MyMainWindow::on_helpAction_triggered() {
    qDebug("%s: %s", Q_FUNC_INFO, "call help action");
    const std::string help = g_appSettings.GetHelpUrl();
    // Without a configured address there is nothing to open.
    if (!help.empty() && !openAddress(help)) {
        tellNothingOpened(QString::fromStdString(help));
    }
}

void MyMainWindow::tellNothingOpened(const QString& what) {
    tellUserWarning(tr("No program on this computer could open \"%1\". Please open it "
                       "yourself.",
                       "本计算机上没有程序能打开\"%1\"。请自行打开。")
                        .arg(what));
}

void MyMainWindow::tellUserWarning(const QString& text) {
    MyMessageBox box(this);
    box.setWindowTitle(productTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void MyMainWindow::on_updateAction_triggered() {
    qDebug("%s", Q_FUNC_INFO);
    switch (static_cast<int>(g_appSettings.GetProductUpdateMode())) {
        case 1:
        case 2:
        case 4:
            if (!openAddress(g_appSettings.GetUpdateUrl())) {
                tellNothingOpened(QString::fromStdString(g_appSettings.GetUpdateUrl()));
            }
            break;
        default:
            break;
    }
}

void MyMainWindow::on_openLogAction_triggered() {
    const QString folder = QString::fromUtf8(g_appSettings.GetAppHomeDir().c_str());
    if (!fileManager().open(QUrl::fromLocalFile(folder))) {
        tellNothingOpened(folder);
    }
}

void MyMainWindow::on_checkSubchapterAction_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pSelectedItem != nullptr) {
        checkDescendants(m_pSelectedItem, true);
        ui->TaskTreeView->repaint();
    }
}

void MyMainWindow::on_unCheckSubchapterAction_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pSelectedItem != nullptr) {
        checkDescendants(m_pSelectedItem, false);
        ui->TaskTreeView->repaint();
    }
}

void MyMainWindow::on_taskListTreeView_rename() {
    // With whole rows selected, the fifth index is the destination name.
    const QModelIndexList selected = ui->TaskTreeView->GetSelectedIndexes();
    constexpr int kDestinationColumn = 4;
    if (selected.size() > kDestinationColumn) {
        ui->TaskTreeView->edit(selected.at(kDestinationColumn));
    }
}

void MyMainWindow::ResponseOpenFileDirAction() {
    if (m_pSelectedItem == nullptr) {
        return;
    }
    // A disc's rows show the disc (its VIDEO_TS or BDMV folder, its image
    // or IFO file) selected in the folder holding it: a title's or
    // chapter's own path names no file. A Blu-ray stream file is a file of
    // its own.
    QString path = m_pSelectedItem->GetTaskFullPath();
    if (auto* dvd = dynamic_cast<DVDItem*>(m_pSelectedItem)) {
        path = dvd->getDiscPath();
    } else if (auto* bd = dynamic_cast<BDItem*>(m_pSelectedItem)) {
        if (bd->GetKind() != TaskItem::KIND_BD_STREAM_FILE) {
            path = bd->getDiscPath();
        }
    }
    const QFileInfo source(QDir::cleanPath(path));
    showFileInExplorer(source.absolutePath(), source.fileName());
}

void MyMainWindow::retranslateMenus() {
    setActionOrMenuText(fullDiscCopyAction, tr("Full disc copy", "整盘复制"));
    setActionOrMenuText(burnDiscAction, tr("Burn Disc", "刻录光盘"));
    retranslateUi_Win();
}

void MyMainWindow::switchLanguage(QAction* action) {
    if (action == nullptr) {
        return;
    }
    const QString code = action->data().toString();
    const QString folder = QDir(getLanguagePath()).absolutePath();
    if (appTranslator == nullptr) {
        appTranslator = new QTranslator(this);
        qtTranslator = new QTranslator(this);
    }
    if (Translator::loadCatalog(*appTranslator, QStringLiteral("Language"), code, folder)) {
        qApp->installTranslator(appTranslator);
    }
    if (Translator::loadCatalog(*qtTranslator, QStringLiteral("qt"), code, folder)) {
        qApp->installTranslator(qtTranslator);
        VoiceControlSystem(QStringLiteral("Succeed"));
    } else {
        MyMessageBox box(nullptr);
        box.setWindowTitle(productTitle());
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("Restart the application effect.", "重启应用程序后生效。"));
        box.exec();
    }
    g_appSettings.ReadAppConfig(code);
    retranslateMenus();
    g_appSettings.SetDefaultLocale(code);
}

void MyMainWindow::switchSkin(QAction* action) {
    if (action == nullptr) {
        return;
    }
    const QString name = action->data().toString();
    CSkinManager* skins = CSkinManager::instance();
    if (name != skins->GetCurrentSkinName()) {
        skins->SetSkin(name);
        updateSkin();
    }
}
