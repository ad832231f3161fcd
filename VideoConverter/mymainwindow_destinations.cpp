// The outputs' names: where each task's output goes and under which name,
// for the conversion jobs and the Open button. The task list's "Destination
// File" column holds the task's destination name: made unique at import,
// typed by the user, and after a dispatch the name of the file the job
// writes.
#include <QComboBox>
#include <QFileInfo>

#include "AVBased/profile.h"
#include "BDItem.h"
#include "DVDItem.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "foldertests.h"
#include "mymainwindow.h"
#include "pathnaming.h"
#include "sysutils_path.h"
#include "ui_mymainwindow.h"

namespace {

const char kKeepSourceExtension[] = ".*";
const char kBlurayExtension[] = ".m2ts";
// Bytes kept free in an output's name for what may follow it: the
// "_Part<n>" of a split output's parts (up to 999 parts), and the number
// "(n)" the Rename rule adds (up to 99999).
constexpr int kPartNameRoom = 8;
constexpr int kNumberRoom = 7;

// name without extension when it ends with it; otherwise its complete base
// name.
QString nameWithoutExtension(const QString& fileName, const QString& extension) {
    if (!extension.isEmpty() && fileName.endsWith(extension)) {
        return fileName.left(fileName.size() - extension.size());
    }
    return QFileInfo(fileName).completeBaseName();
}

// The extension of the file name in path, with its dot; "" without one.
QString extensionOf(const QString& path) {
    return QString::fromStdString(TarvoBased::get_file_ext(path.toStdString()));
}

}  // namespace

MyMainWindow::JobHandOver MyMainWindow::outputPlaceOf(TaskItem* item) const {
    JobHandOver how;
    if (auto* dvd = item->IsDVDKind() ? dynamic_cast<DVDItem*>(item) : nullptr) {
        how.folder = discOutputFolder(dvd->getDiscPath());
        how.sourceExtension = QString::fromLatin1(kDvdTitleExtension);
        how.sourcePath = dvd->getDiscPath();
    } else if (auto* bd = item->IsBDKind() ? dynamic_cast<BDItem*>(item) : nullptr) {
        how.folder = discOutputFolder(bd->getDiscPath());
        how.sourceExtension = QString::fromLatin1(kBlurayExtension);
        how.sourcePath = item->GetTaskFullPath();
    } else {
        how.sourcePath = item->GetTaskFullPath();
        how.folder = ui->outputComboBox->currentText();
        if (how.folder == sameAsSourceText()) {
            how.folder = QFileInfo(how.sourcePath).absolutePath();
        }
        how.sourceExtension = extensionOf(item->GetTaskName());
    }
    return how;
}

QString MyMainWindow::outputExtensionOf(const JobHandOver& how) const {
    AVBased::IProfileFormat* format = m_pProfile != nullptr ? m_pProfile->GetFormat() : nullptr;
    const QString extension =
        format != nullptr ? QString::fromUtf8(format->GetExtension()) : QString();
    return extension.compare(QLatin1String(kKeepSourceExtension), Qt::CaseInsensitive) == 0
               ? how.sourceExtension
               : extension;
}

QString MyMainWindow::plannedOutputPath(TaskItem* item, const JobHandOver& how, QString* base,
                                        QString* extension) const {
    const QString folder =
        QString::fromStdString(TarvoBased::append_path_delimiter(how.folder.toStdString()));
    *extension = outputExtensionOf(how);
    // The name must fit the folder's file system with its extension, the
    // "_Part<n>" of a split output's parts, and for the Rename rule a number
    // "(n)": a longer one is shortened here, where it is chosen, rather than
    // failing when the finished output takes it. A part takes its number
    // after "_Part<n>" when a part of that name exists (a second batch into
    // the same folder), so a split name keeps room for both.
    const int room = fileNameLimit(folder) - extension->toUtf8().size() -
                     (item->IsSplitEnabled() ? kPartNameRoom + kNumberRoom : 0);
    *base = cutToUtf8Bytes(QFileInfo(item->GetOutputName()).completeBaseName(), room - kNumberRoom);
    return folder + cutToUtf8Bytes(item->GetTaskDstName(), room) + *extension;
}

QString MyMainWindow::renamedToFreePath(TaskItem* task, const QString& base, QString path) const {
    // A path free on the disk under a name no other task uses.
    const QModelIndex index = ui->TaskTreeView->GetTaskIndex(task);
    do {
        const QByteArray baseUtf8 = base.toUtf8();
        const QByteArray pathUtf8 = path.toUtf8();
        path = QString::fromStdString(makePath(baseUtf8.constData(), pathUtf8.constData()));
        const QString extension = extensionOf(path);
        const QString candidate = nameWithoutExtension(QFileInfo(path).fileName(), extension);
        const QString name = ui->TaskTreeView->GetUniqueDstName(base, candidate, index);
        path = QFileInfo(path).path() + QLatin1Char('/') + name + extension;
    } while (pathExists(path));
    return path;
}

void MyMainWindow::takeWrittenOutput(TaskItem* item, const QString& path,
                                     const QString& extension) {
    item->SetWrittenOutputPath(path);
    item->SetTaskDstName(nameWithoutExtension(QFileInfo(path).fileName(), extension));
}

bool MyMainWindow::takeOtherOutputName(const QString& planned, const QString& written) {
    for (TaskItem* task : collectTaskItems(true)) {
        if (task->GetWrittenOutputPath() == planned) {
            takeWrittenOutput(task, written, extensionOf(planned));
            ui->TaskTreeView->viewport()->update();
            return true;
        }
    }
    return false;
}
