// The computer's optical drives in the main window: the "Load from disc"
// and "Eject discs" submenus of the File menu and the disc pop-up of the
// disc buttons (rebuilt from the system each time one opens), the import
// of a drive's disc, ejecting it, and the questions the disc import and
// the conversion ask about discs that lie in a drive.
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "BDItem.h"
#include "CEjectCDRom.h"
#include "DVDItem.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "opticaldrives.h"
#include "ui_mymainwindow.h"

namespace {

const QString kNoDisc = QStringLiteral("NO-DISC");
// The disc pop-up opens this far right of the disc button's left edge.
constexpr int kDiscMenuOffset = 5;

// True when path is root's folder or lies below it (root ends in "/").
bool liesUnder(const QString& path, const QString& root) {
    return !path.isEmpty() && (path.startsWith(root) || path + QLatin1Char('/') == root);
}

}  // namespace

QStringList MyMainWindow::getCDROMPaths(bool withDiscOnly) const {
    return driveEntries(opticalDriveProvider().drives(), withDiscOnly);
}

void MyMainWindow::dynamicCreateCdRomActions(QMenu* menu, QActionGroup* group,
                                             const QStringList& entries) {
    if (menu == nullptr || group == nullptr) {
        return;
    }
    menu->clear();
    for (QAction* old : group->actions()) {
        group->removeAction(old);
        // Gone with the next event loop turn; the pop-up's list holds them
        // weakly, so nothing points at them afterwards.
        old->deleteLater();
    }
    if (entries.isEmpty()) {
        auto* none = new QAction(tr("NO-ROM", "无光驱"), this);
        none->setEnabled(false);
        none->setData(QString());
        menu->addAction(none);
        group->addAction(none);
        return;
    }
    for (const QString& entry : entries) {
        auto* action = new QAction(tr("%1").arg(entry), this);
        const bool empty = entry.contains(kNoDisc);
        action->setEnabled(!empty);
        action->setData(empty ? QString() : entry);
        menu->addAction(action);
        group->addAction(action);
    }
}

void MyMainWindow::on_updateCDRomMenu() {
    dynamicCreateCdRomActions(m_loadDiscMenu, m_loadDiscGroup, getCDROMPaths(false));
    dynamicCreateCdRomActions(m_ejectDiscMenu, m_ejectDiscGroup, getCDROMPaths(true));
}

void MyMainWindow::CreateCDRomMenu() {
    m_loadDiscMenu = new QMenu(this);
    m_loadDiscGroup = new QActionGroup(this);
    connect(m_loadDiscGroup, &QActionGroup::triggered, this, &MyMainWindow::choiceCDRomPath);
    m_ejectDiscMenu = new QMenu(this);
    m_ejectDiscGroup = new QActionGroup(this);
    connect(m_ejectDiscGroup, &QActionGroup::triggered, this, &MyMainWindow::ejectDiscs);
    m_discPopupMenu = new QMenu(this);
    m_discPopupMenu->addAction(loadImageAction);
    m_discPopupMenu->addAction(loadFromFolderAction);
}

void MyMainWindow::bindingCDRomMenuUpdate() {
    loadFromDiscAction->setMenu(m_loadDiscMenu);
    ejectDiscsAction->setMenu(m_ejectDiscMenu);
    connect(fileMenu, &QMenu::aboutToShow, this, &MyMainWindow::on_updateCDRomMenu);
}

void MyMainWindow::callDiscLoadMenu(QPoint globalPos) {
    if (m_discPopupMenu == nullptr) {
        return;
    }
    for (const QPointer<QAction>& action : qAsConst(m_driveActions)) {
        if (action != nullptr) {
            m_discPopupMenu->removeAction(action);
        }
    }
    on_updateCDRomMenu();
    m_driveActions.clear();
    m_loadDiscMenu->addSeparator();
    for (QAction* action : m_loadDiscMenu->actions()) {
        m_driveActions.append(action);
    }
    m_discPopupMenu->insertActions(loadImageAction, m_loadDiscMenu->actions());
    m_discPopupMenu->exec(globalPos);
}

void MyMainWindow::on_btnCDROM_clicked() {
    const QPoint below(kDiscMenuOffset, ui->btnCDROM->height());
    callDiscLoadMenu(ui->btnCDROM->mapToGlobal(below));
}

void MyMainWindow::choiceCDRomPath(QAction* action) {
    const QString entry = action != nullptr ? action->data().toString() : QString();
    if (!entry.isEmpty()) {
        invokCDROM(entry);
    }
}

void MyMainWindow::invokCDROM(const QString& entry) {
    const QString root = entryRoot(entry);
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(entry));
    IOpticalDriveProvider& provider = opticalDriveProvider();
    const QList<OpticalDrive> drives = provider.drives();
    const OpticalDrive* drive = discDriveOfPath(drives, root);
    if (drive == nullptr) {
        // The disc went between the menu's opening and the choice.
        Tarvo::Utililty_Qt::notifyUser(
            tr("There is no disc in the drive any more.", "光驱中已经没有光盘了。"), QString(),
            QMessageBox::Ok, QMessageBox::Warning, QString());
        return;
    }
    QString path = drive->mountPoint;
    if (path.isEmpty()) {
        // A disc nobody mounted yet: mount it as the desktop would.
        QString error;
        path = provider.mountDisc(drive->device, &error);
        if (path.isEmpty()) {
            Tarvo::Utililty_Qt::notifyUser(
                tr("The disc in %1 cannot be read: it is not mounted and could not be mounted.",
                   "无法读取 %1 中的光盘：它未被挂载，也无法挂载。")
                    .arg(drive->device),
                error, QMessageBox::Ok, QMessageBox::Warning, QString());
            return;
        }
    }
    importBDDVDTask(path);
}

void MyMainWindow::ejectDiscs(QAction* action) {
    const QString entry = action != nullptr ? action->data().toString() : QString();
    if (entry.isEmpty()) {
        return;
    }
    const QString root = entryRoot(entry);
    releaseTasksOfDrive(root);
    const QList<OpticalDrive> drives = opticalDriveProvider().drives();
    const OpticalDrive* drive = discDriveOfPath(drives, entry);
    const QString device = drive != nullptr ? drive->device : root;

    // Made for the moment of the command and never shown.
    CEjectCDRom ejector(nullptr);
    const EjectResult result = ejector.ejectDrive(entry);
    if (result.status != EjectStatus::Ejected) {
        Tarvo::Utililty_Qt::notifyUser(CEjectCDRom::failureText(result, device), QString(),
                                       QMessageBox::Ok, QMessageBox::Warning, QString());
    }
}

void MyMainWindow::releaseTasksOfDrive(const QString& root) {
    // The disc's tasks go first: their importers keep its files open, and
    // a drive whose files are open cannot be unmounted.
    QStringList paths;
    for (auto it = m_itemSourcePaths.cbegin(); it != m_itemSourcePaths.cend(); ++it) {
        if (liesUnder(it.value(), root) && !paths.contains(it.value())) {
            paths.append(it.value());
        }
    }
    for (const QString& path : paths) {
        removePathFromFileSystemWatcher(m_pFileWatcher, path);
        removeVanishedSourceTasks(path);
    }
    if (!paths.isEmpty() && ui->TaskTreeView->GetTaskCount() == 0) {
        on_clearButton_clicked();
    } else if (!paths.isEmpty()) {
        ResetWhenHasNoTask();
    }
}

bool MyMainWindow::isLoadFromCDROM(const QString path) {
    return discDriveOfPath(opticalDriveProvider().drives(), path) != nullptr;
}

bool MyMainWindow::CheckCDRomHasImportered(QString path) {
    const QList<OpticalDrive> drives = opticalDriveProvider().drives();
    const OpticalDrive* drive = discDriveOfPath(drives, path);
    if (drive == nullptr) {
        return false;
    }
    const QString root = drive->root();
    for (const QString& source : qAsConst(m_itemSourcePaths)) {
        if (liesUnder(source, root)) {
            return true;
        }
    }
    return false;
}

bool MyMainWindow::CheckWeatherLoadFromCDROM(QString path, QString& label) {
    const QList<OpticalDrive> drives = opticalDriveProvider().drives();
    const OpticalDrive* drive = discDriveOfPath(drives, path);
    if (drive == nullptr) {
        return false;
    }
    label = drive->label;
    return true;
}

bool MyMainWindow::isItemFromCDROM(TaskItem* item) {
    if (item == nullptr || item->IsVideoFileKind()) {
        return false;
    }
    QString path;
    if (item->IsDVDKind()) {
        if (auto* dvd = dynamic_cast<DVDItem*>(item)) {
            path = dvd->getDiscPath();
        }
    } else if (item->IsBDKind()) {
        if (auto* bd = dynamic_cast<BDItem*>(item)) {
            path = bd->getDiscPath();
        }
    }
    return !path.isEmpty() && isLoadFromCDROM(path);
}
