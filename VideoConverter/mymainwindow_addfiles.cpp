// From a user's gesture to the list of files the import takes: the add-file
// and add-folder dialogs, the folder scans with the subfolder question, and
// files and folders dropped on the task list or the getting-started panel.
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTextCodec>

#include "CAppSettings.h"
#include "ImportFormatRule.h"
#include "MediaFolderScan.h"
#include "MyMessageBox.h"
#include "foldertests.h"
#include "messageutils.h"
#include "mymainwindow.h"

namespace {

// The audio folder of camera card folders; its files belong to the video
// files beside it and are never imported on their own.
const char kCameraAudioFolder[] = "/CONTENTS/AUDIO";

// The files the user chose in an accepted dialog: those it answers and
// every other existing file named in its file name box. Names typed beside
// files selected in the listing are left out of its answer when the
// listing's filter hides them (a picture typed beside a video); the import
// names each file it cannot take, so none may go missing here.
QStringList chosenFiles(const QFileDialog& dialog) {
    QStringList files = dialog.selectedFiles();
    const auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameBox == nullptr) {
        return files;
    }
    // The box holds one name, or several each in double quotes.
    const QString text = nameBox->text();
    QStringList typed;
    if (text.contains(QLatin1Char('"'))) {
        const QStringList parts = text.split(QLatin1Char('"'));
        for (int i = 1; i < parts.size(); i += 2) {
            typed.append(parts.at(i));
        }
    } else {
        typed.append(text);
    }
    QSet<QString> known;
    for (const QString& file : files) {
        known.insert(QFileInfo(file).absoluteFilePath());
    }
    const QDir folder = dialog.directory();
    for (const QString& name : typed) {
        const QFileInfo info(folder, name.trimmed());
        if (name.trimmed().isEmpty() || !info.isFile() || known.contains(info.absoluteFilePath())) {
            continue;
        }
        known.insert(info.absoluteFilePath());
        files.append(info.absoluteFilePath());
    }
    return files;
}

}  // namespace

void MyMainWindow::on_addVideoButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    QFileDialog dialog(this, tr("Open", "打开"), m_strLastOpenFileDir,
                       QString::fromStdString(g_appSettings.GetPermitFormats()));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QStringList files = chosenFiles(dialog);
    if (!files.isEmpty()) {
        importTaskList(files);
    }
}

void MyMainWindow::on_btnAddDir_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Please select one folder or driver", "请选择一个文件夹或驱动器"),
        m_strLastOpenFolderDir, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return;
    }
    m_strLastOpenFolderDir = folder;
    ImportDirSpecifiedFile(folder);
}

bool MyMainWindow::askImportSubfolders() {
    QMessageBox box(QMessageBox::Warning, productTitle(),
                    tr("There are subfolders detected in the importing folder. Do you want to "
                       "import files in subfolders as well? If no, only files under the importing "
                       "folder will be imported.",
                       "检测到导入的文件夹中有子文件夹。是否同时导入子文件夹中的文件? "
                       "如果选择否, 只导入该文件夹下的文件。"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MyMainWindow::ImportDirSpecifiedFile(QString folder) {
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(folder));
    m_pendingImportFiles.clear();
    if (hasSubDirectory(folder) && askImportSubfolders()) {
        FindAllSpecifiedFile(folder);
    } else {
        FindCurSpecifiedFile(folder);
    }

    if (m_pendingImportFiles.isEmpty()) {
        // The support and product lines only where the configuration names
        // the addresses.
        QStringList help;
        const QString contact = supportContactSentence();
        if (!contact.isEmpty()) {
            help.append(contact);
        }
        QString home = QString::fromStdString(g_appSettings.GetHomePageURL()).trimmed();
        if (!home.isEmpty()) {
            home += home.endsWith(QLatin1Char('/')) ? QStringLiteral("products")
                                                    : QStringLiteral("/products");
            help.append(tr("Or try our more advanced products on <a href=\"%1\">%1</a>.",
                           "或者试试我们更高级的产品 <a href=\"%1\">%1</a>。")
                            .arg(home));
        }
        QString text =
            tr("No file can be imported. It might because:<br><br>1. The folder is "
               "empty.<br>2. File formats in the folder are not supported.",
               "没有可导入的文件。可能的原因:<br><br>1. 文件夹是空的。<br>2. "
               "文件夹中的文件格式不受支持。");
        if (!help.isEmpty()) {
            text += QStringLiteral("<br><br>") + help.join(QLatin1Char(' '));
        }
        MyMessageBox box(this);
        box.setWindowTitle(productTitle());
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        box.setText(text);
        box.exec();
        return;
    }
    importTaskList(
        FilterSpecificItems(m_pendingImportFiles, QString::fromLatin1(kCameraAudioFolder)));
}

bool MyMainWindow::FindAllSpecifiedFile(QString folder) {
    return scanMediaFolder(folder, true, ImportFormatRule::fromAppSettings(),
                           &m_pendingImportFiles);
}

bool MyMainWindow::FindCurSpecifiedFile(QString folder) {
    return scanMediaFolder(folder, false, ImportFormatRule::fromAppSettings(),
                           &m_pendingImportFiles);
}

QStringList MyMainWindow::FilterSpecificItems(QStringList list, QString text) {
    QStringList kept;
    for (const QString& entry : list) {
        if (!entry.contains(text, Qt::CaseSensitive)) {
            kept.append(entry);
        }
    }
    return kept;
}

void MyMainWindow::ParseDropEventList(QStringList paths) {
    qDebug("%s: %d item(s)", Q_FUNC_INFO, static_cast<int>(paths.size()));
    if (paths.isEmpty()) {
        return;
    }
    QStringList collected;
    bool ask = true;
    bool recurse = false;
    for (const QString& path : paths) {
        // A dropped item that is not a local file arrives as an empty path;
        // it names nothing (and must not stand for the working folder).
        if (path.isEmpty()) {
            continue;
        }
        const QFileInfo info(path);
        if (info.isFile()) {
            collected.append(info.absoluteFilePath());
            continue;
        }
        if (!info.isDir()) {
            continue;
        }
        if (ask && hasSubDirectory(path)) {
            ask = false;
            recurse = askImportSubfolders();
        }
        m_pendingImportFiles.clear();
        if (recurse) {
            FindAllSpecifiedFile(path);
        } else {
            FindCurSpecifiedFile(path);
        }
        collected.append(m_pendingImportFiles);
    }
    importTaskList(FilterSpecificItems(collected, QString::fromLatin1(kCameraAudioFolder)));
}
