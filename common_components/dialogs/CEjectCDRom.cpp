#include "CEjectCDRom.h"

#include <signal.h>
#include <unistd.h>

#include <QDebug>
#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>

#include "ui_CEjectCDRom.h"

namespace {

// True when target (a link's target) is root's folder or lies below it.
bool under(const QString& target, const QString& root) {
    QString folder = root;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return target.startsWith(folder) || target + QLatin1Char('/') == folder;
}

// Whether the process whose /proc folder is given holds anything under root.
bool processUses(const QString& procFolder, const QString& root) {
    for (const char* link : {"cwd", "root", "exe"}) {
        const QString target =
            QFile::symLinkTarget(procFolder + QLatin1Char('/') + QLatin1String(link));
        if (!target.isEmpty() && target != QLatin1String("/") && under(target, root)) {
            return true;
        }
    }
    const QFileInfoList fds =
        QDir(procFolder + QStringLiteral("/fd")).entryInfoList(QDir::AllEntries | QDir::System);
    for (const QFileInfo& fd : fds) {
        const QString target = fd.symLinkTarget();
        if (!target.isEmpty() && under(target, root)) {
            return true;
        }
    }
    return false;
}

QString processName(const QString& procFolder) {
    QFile comm(procFolder + QStringLiteral("/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                          : QString();
}

}  // namespace

CEjectCDRom::CEjectCDRom(QWidget* parent) : MyWidget(parent), ui(new Ui_CEjectCDRom) {
    setObjectName(QStringLiteral("EjectCDRomDialog"));
    ui->setupUi(contentWidget());
    setFixedSizeWindow(true);
    setDialogMode(true);
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CEjectCDRom::~CEjectCDRom() = default;

EjectResult CEjectCDRom::ejectDrive(QString path) {
    IOpticalDriveProvider& provider = opticalDriveProvider();
    const QList<OpticalDrive> drives = provider.drives();
    const OpticalDrive* drive = discDriveOfPath(drives, path);
    if (drive == nullptr) {
        qDebug("%s: no drive with a disc holds %s", Q_FUNC_INFO, qUtf8Printable(path));
        EjectResult none;
        none.status = EjectStatus::NoDrive;
        return none;
    }
    const EjectResult result = provider.eject(drive->device);
    qDebug("%s: %s -> %d %s", Q_FUNC_INFO, qUtf8Printable(drive->device),
           static_cast<int>(result.status), qUtf8Printable(result.detail));
    return result;
}

QString CEjectCDRom::failureText(const EjectResult& result, const QString& device) {
    QString text;
    switch (result.status) {
        case EjectStatus::Ejected:
            return QString();
        case EjectStatus::NoDrive:
            text = tr("No optical drive holds a disc at %1.", "%1 处没有装有光盘的光驱。");
            break;
        case EjectStatus::Busy:
            text = tr("The disc in %1 is in use. Close the programs that use it and try again.",
                      "%1 中的光盘正在使用中。请关闭使用它的程序后重试。");
            break;
        case EjectStatus::NotPermitted:
            text = tr("You are not allowed to eject the disc in %1.", "您无权弹出 %1 中的光盘。");
            break;
        case EjectStatus::NotSupported:
            text = tr("The drive %1 cannot eject its disc.", "光驱 %1 无法弹出光盘。");
            break;
        case EjectStatus::Failed:
            text = tr("The disc in %1 could not be ejected.", "无法弹出 %1 中的光盘。");
            break;
    }
    text = text.arg(device);
    if (!result.detail.isEmpty()) {
        text += QStringLiteral("\n(") + result.detail + QLatin1Char(')');
    }
    return text;
}

bool CEjectCDRom::prepareEject(QString drive) {
    listProcesses(drive);
    if (m_processIds.isEmpty()) {
        return true;
    }
    showProcessList();
    if (exec() != QDialog::Accepted) {
        return false;
    }
    killAllProcesses();
    return true;
}

void CEjectCDRom::listProcesses(QString drive) {
    m_processIds.clear();
    m_processNames.clear();
    m_processMap.clear();
    if (drive.isEmpty()) {
        return;
    }
    const QString own = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& id : entries) {
        if (id.isEmpty() || !isNumber(id) || id == own) {
            continue;
        }
        const QString folder = QStringLiteral("/proc/") + id;
        if (!processUses(folder, drive)) {
            continue;
        }
        const QString name = processName(folder);
        m_processIds.append(id);
        m_processNames.append(name);
        m_processMap.insert(id, name);
    }
}

void CEjectCDRom::showProcessList() {
    const QString row = QStringLiteral(
        "<tr bgcolor=\"#CCCCFF\"><td width=\"100\">%1</td><td width=\"390\">%2</td></tr>");
    QString rows = row.arg(tr("ID", "ID"), tr("Name", "名称"));
    for (const QString& id : m_processIds) {
        rows += row.arg(id, m_processMap.value(id).toHtmlEscaped());
    }
    QString text = tr("Detect that the current CD-ROM are being used by the following process. To "
                      "eject the disc, you need to kill all of the process:\n",
                      "检测到当前光驱正被以下进程使用。要弹出光盘，需要结束所有这些进程：\n")
                       .toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    ui->tbProInfo->setHtml(
        text + QStringLiteral("<table width=\"389\" border=\"1\">%1</table>").arg(rows));
}

void CEjectCDRom::killAllProcesses() {
    for (const QString& id : m_processIds) {
        killProcess(id);
    }
}

void CEjectCDRom::killProcess(QString id) {
    bool ok = false;
    const pid_t pid = id.toInt(&ok);
    if (!ok || pid <= 0 || pid == ::getpid()) {
        return;
    }
    if (::kill(pid, SIGTERM) != 0) {
        qDebug("%s: %d: %s", Q_FUNC_INFO, pid, strerror(errno));
    }
}

void CEjectCDRom::killProcessesByName(QString name) {
    for (auto it = m_processMap.cbegin(); it != m_processMap.cend(); ++it) {
        if (it.value() == name) {
            killProcess(it.key());
        }
    }
}

bool CEjectCDRom::isNumber(QString text) {
    for (const QChar c : text) {
        if (!c.isDigit()) {
            return false;
        }
    }
    return true;
}
