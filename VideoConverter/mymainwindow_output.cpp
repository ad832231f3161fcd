// The main window's services around a task's output: the writer chosen for
// the current profile, the output folder the user chooses, the expected
// output file shown in the file manager, and a renamed output taken back
// into its task.
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "AVBased/profile.h"
#include "CAppSettings.h"
#include "TaskItem.h"
#include "TaskOutputProfile.h"
#include "filemanager.h"
#include "mymainwindow.h"
#include "sysutils_path.h"
#include "ui_mymainwindow.h"

void MyMainWindow::adjustProfile() {
    qDebug("%s", Q_FUNC_INFO);
    qDebug("adjustProfile..");
    TaskOutputProfile::SetExporter(m_pProfile);
}

void MyMainWindow::showFileInExplorer(const QString& folder, const QString& fileName) {
    const QString full = QString::fromStdString(
        TarvoBased::append_path_delimiter(folder.toStdString()) + fileName.toStdString());
    const bool selectFile = !fileName.isEmpty() && QFileInfo::exists(full);
    if (!fileManager().show(folder, selectFile ? full : QString())) {
        tellNothingOpened(folder);
    }
}

void MyMainWindow::on_browseToolButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    QString start = ui->outputComboBox->currentText();
    if (start == sameAsSourceText()) {
        start = m_pSelectedItem != nullptr ? QFileInfo(m_pSelectedItem->GetTaskFullPath()).path()
                                           : g_appSettings.GetUserMoviesPath();
    }
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Output folder", "输出文件夹"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty()) {
        updateStatusBar();
        return;
    }
    if (!checkOutputFolder(chosen)) {
        return;
    }
    const QString folder = QDir::toNativeSeparators(chosen);
    // A folder already listed is not listed again; that entry becomes
    // current. Folder names differing in letter case are different folders
    // here.
    QComboBox* outputs = ui->outputComboBox;
    int listed = outputs->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed < 0) {
        outputs->insertItem(0, folder);
        listed = 0;
    }
    removePathFromFileInfoWatcher(m_pFileInfoWatcher, m_strOutputDir);
    m_strOutputDir = outputs->itemText(listed);
    addPathToFileInfoWatcher(m_pFileInfoWatcher, m_strOutputDir);
    outputs->setCurrentIndex(listed);
    updateStatusBar();
}

void MyMainWindow::on_openButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    // Where the selected task's job writes and the name it gives.
    const JobHandOver place =
        m_pSelectedItem != nullptr ? outputPlaceOf(m_pSelectedItem) : JobHandOver();
    QString name = m_pSelectedItem != nullptr
                       ? m_pSelectedItem->GetTaskDstName() + outputExtensionOf(place)
                       : QString();
    QString folder = ui->outputComboBox->currentText();
    if (folder == sameAsSourceText()) {
        if (ui->cbMerge->isChecked() && !m_itemSourcePaths.isEmpty()) {
            const QString source = m_itemSourcePaths.first();
            folder = source.left(source.lastIndexOf(QLatin1Char('/')) + 1);
        } else if (m_pSelectedItem != nullptr) {
            // A file's folder, the folder beside a disc for a disc's titles.
            folder = place.folder;
        } else {
            folder = g_appSettings.GetUserMoviesPath();
        }
    }
    // The file the task's last batch wrote into that folder, while it is
    // there (its destination name may have been typed anew since).
    const QFileInfo written(m_pSelectedItem != nullptr ? m_pSelectedItem->GetWrittenOutputPath()
                                                       : QString());
    if (written.isFile() && QDir(written.path()) == QDir(folder)) {
        name = written.fileName();
    }
    showFileInExplorer(folder, name);
}

void MyMainWindow::slot_changeDestFileName(QString oldPath, QString newPath) {
    // A file took the planned path while the job ran: its output went to
    // another name, which the task now reads and the Open button finds.
    if (oldPath != newPath && takeOtherOutputName(oldPath, newPath)) {
        return;
    }
    // Names are compared without their final extension only: a destination
    // name may hold dots of its own.
    const QString oldName = QFileInfo(oldPath).completeBaseName();
    const QString newName = QFileInfo(newPath).completeBaseName();
    if (oldName == newName) {
        return;
    }
    const auto found = m_destinationMap.constFind(oldName);
    // The map outlives its batch; a task deleted since is never touched.
    if (found != m_destinationMap.constEnd() && collectTaskItems(true).contains(found.value())) {
        found.value()->SetTaskDstName(newName);
    }
}
