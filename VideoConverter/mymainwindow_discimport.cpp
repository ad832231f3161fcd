// Import of one DVD or Blu-ray source: the load progress dialog, the checks
// that tell a disc folder or image apart, the open by the DVD importer or
// the Blu-ray loader (mymainwindow_dvd.cpp, mymainwindow_bd.cpp), the
// building of the roots or the message that says why none was made, and
// the file and folder dialogs that start an import.
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include "CAppSettings.h"
#include "MyMessageBox.h"
#include "TarvoRuntime.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "discpaths.h"
#include "folderscan.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

using namespace Tarvo::Utililty_Qt;

constexpr int kLoadTimerMs = 5;
constexpr int kLoadDialogWidth = 500;
constexpr int kProductDvdOnly = 2;
constexpr Qt::WindowFlags kLoadDialogFlags =
    Qt::Sheet | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;

bool flag(const QObject& state, const char* name) {
    return state.property(name).toBool();
}

// "ISO|IFO" as "ISO/IFO", and as " *.ISO *.IFO" for a file dialog filter.
QString slashed(const QString& list) {
    return QString(list).replace(QLatin1Char('|'), QLatin1Char('/'));
}

QString patterns(const QString& list) {
    QString text;
    for (const QString& entry : list.split(QLatin1Char('|'))) {
        text += QStringLiteral(" *.") + entry;
    }
    return text;
}

}  // namespace

void MyMainWindow::startDiscLoad() {
    m_pLoadTimer = new QTimer(this);
    connect(m_pLoadTimer, &QTimer::timeout, this, &MyMainWindow::slt_updateProgress);
    m_pLoadProgress =
        new QProgressDialog(QString(), tr("Cancel", "取消"), 0, 100, this, kLoadDialogFlags);
    m_pLoadProgress->setLabel(new QLabel(tr("Loading... Please wait!", "正在加载...请稍候!")));
    m_pLoadProgress->setAutoReset(false);
    m_pLoadProgress->setAutoClose(true);
    m_pLoadProgress->setWindowModality(Qt::WindowModal);
    m_pLoadProgress->resize(kLoadDialogWidth, m_pLoadProgress->height());
    for (const char* name : {"hasError", "DiscIsScrambled", "UserCancel"}) {
        m_pLoadProgress->setProperty(name, false);
    }
    QCoreApplication::processEvents();
    m_pLoadTimer->start(kLoadTimerMs);
}

void MyMainWindow::endDiscLoad() {
    if (m_pLoadTimer != nullptr) {
        m_pLoadTimer->stop();
        delete m_pLoadTimer;
        m_pLoadTimer = nullptr;
    }
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->close();
        delete m_pLoadProgress;
        m_pLoadProgress = nullptr;
    }
}

void MyMainWindow::slt_updateProgress() {
    QCoreApplication::processEvents();
    if (m_pLoadTimer != nullptr && (m_pLoadProgress == nullptr || m_pLoadProgress->wasCanceled())) {
        m_pLoadTimer->stop();
    }
}

void MyMainWindow::importBDDVDTask(const QString& path) {
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(path));
    if (isLoadFromCDROM(path) && CheckCDRomHasImportered(path)) {
        Tarvo::Utililty_Qt::notifyUser(
            tr("The disc is already imported, please don't import again.",
               "该光盘已导入，请不要重复导入。"),
            QString(), QMessageBox::Ok, QMessageBox::Warning, QString());
        return;
    }
    MainUiPlayerClose();
    startDiscLoad();
    QObject state;
    bool fileSource = false;
    bool opened = false;
    const auto userCancelled = [&state] { return flag(state, "UserCancel"); };
    // A load the user stopped (cancelled, or refused at the bad-sector
    // question) is not tried as the other kind of disc.
    const auto stopped = [&state] {
        return flag(state, "UserCancel") || flag(state, "LoadStopped");
    };
    if (g_appSettings.GetProductKind() == kProductDvdOnly) {
        if (validateDVDFileFormat(path, &state)) {
            fileSource = true;
            opened = tryCanHandleDVDPath(&state);
        } else if (validateDVDPath(path, &state)) {
            opened = tryCanHandleDVDPath(&state);
        }
    } else if (validateDVDFileFormat(path, &state)) {
        fileSource = true;
        opened = tryCanHandleDVDPath(&state);
        // An image that is no DVD may be a Blu-ray disc.
        if (!opened && !stopped() && validateBDFileFormat(path, &state)) {
            opened = tryCanHandleBDPath(&state);
        }
    } else if (validateBDFileFormat(path, &state)) {
        fileSource = true;
        opened = tryCanHandleBDPath(&state);
    } else if (validateDVDPath(path, &state)) {
        opened = tryCanHandleDVDPath(&state);
    } else if (validateBDPath(path, &state)) {
        opened = tryCanHandleBDPath(&state);
    }
    if (!opened && userCancelled()) {
        endDiscLoad();
        return;
    }
    if (opened) {
        if (fileSource && checkInLimitBDDVDFileFormat(path, nullptr)) {
            state.setProperty("UnEnableFullDiscCopy", true);
        }
        quickProcessBDDVD(&state);
    }
    if (m_pLoadTimer != nullptr) {
        m_pLoadTimer->stop();
    }
    endDiscLoad();
    if (!opened) {
        showDiscNotLoaded(path, state);
        return;
    }
    // The disc opened and its rows were built, or the message that says why
    // none could be was shown: the import is over either way.
    VoiceControlSystem(QStringLiteral("Import"));
}

void MyMainWindow::noteDiscLoadFailure(QObject* state, const QString& reason) {
    if (state != nullptr && !reason.isEmpty()) {
        state->setProperty("FailureReasons",
                           state->property("FailureReasons").toStringList() << reason);
    }
}

QString MyMainWindow::discLoadFailureReason() {
    if (m_pLoadProgress != nullptr && m_pLoadProgress->property("LoadStopped").toBool()) {
        return QStringLiteral("the loading of the disc was cancelled");
    }
    return QString::fromUtf8(GetTarvoException()->GetMessage());
}

void MyMainWindow::showDiscNotLoaded(const QString& path, const QObject& state) {
    // The source and the importers' reasons are for the run log; the box
    // says that the disc could not be loaded and whom to ask.
    QStringList reasons = state.property("FailureReasons").toStringList();
    if (reasons.isEmpty()) {
        reasons << QStringLiteral("it is no DVD or Blu-ray folder, IFO file or disc image");
    }
    const QString source = state.property("Path").toString();
    qWarning("%s: %s: %s", Q_FUNC_INFO,
             qUtf8Printable(QDir::toNativeSeparators(source.isEmpty() ? path : source)),
             qUtf8Printable(reasons.join(QStringLiteral("; "))));
    MyMessageBox box(nullptr);
    box.setWindowTitle(productTitle());
    box.setIcon(QMessageBox::Warning);
    QString text = tr("Source disc can not be loaded.", "无法加载源光盘。");
    // The support line only where the configuration names an address.
    const QString contact = supportContactSentence();
    if (!contact.isEmpty()) {
        text += QStringLiteral("<br>") + contact;
    }
    box.setText(text);
    box.exec();
}

bool MyMainWindow::quickProcessBDDVD(QObject* state) {
    if (state == nullptr) {
        qWarning("%s: no load state", Q_FUNC_INFO);
        return false;
    }
    const QString path = state->property("Path").toString();
    bool built = false;
    if (flag(*state, "IsBD") || flag(*state, "BDCanLoad")) {
        built = invokHandleBDpath(path, state);
    } else if (flag(*state, "IsDVD") || flag(*state, "DVDCanLoad")) {
        built = invokHandleDVDpath(path, state);
    }
    if (built) {
        addPathToFileSystemWatcher(m_pFileWatcher, path);
    } else if (m_pLoadProgress != nullptr && m_pLoadProgress->wasCanceled()) {
        Tarvo::Utililty_Qt::notifyUser(tr("You have canceled the operation!", "您已取消了操作!"),
                                       QString(), QMessageBox::Ok, QMessageBox::Warning, QString());
    } else {
        showDiscFailure(state);
    }
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->close();
        delete m_pLoadProgress;
        m_pLoadProgress = nullptr;
    }
    TaskItemTreeView* view = ui->TaskTreeView;
    const int count = view->GetTaskCount();
    if (count > 0) {
        TaskItem* last = view->GetTask(count - 1);
        if (last != nullptr && (last->GetKind() == TaskItem::KIND_DVD_DISC ||
                                last->GetKind() == TaskItem::KIND_BD_TITLE_MODE_DISC)) {
            if (TaskItem* first = last->GetFirstCheckedChild()) {
                view->SelectTask(first);
            }
        }
    }
    return true;
}

void MyMainWindow::showDiscFailure(QObject* state) {
    QString text = tr("Failed to load! ", "加载失败! ");
    if (m_pLoadProgress != nullptr && m_pLoadProgress->property("hasError").toBool()) {
        if (auto* label = m_pLoadProgress->findChild<QLabel*>()) {
            text += label->text();
        }
    } else if (m_pLoadProgress != nullptr &&
               m_pLoadProgress->property("DiscIsScrambled").toBool()) {
        text += tr("The Disc or file is protected!", "光盘或文件受保护!");
    }
    const QString details =
        tr("Details: \n1: Import the source path = (\"%1 \") \n2: Import type = ' %2 ' \n3: "
           "ProductName = \" %3 \" \n4: Version = ' %4 ' \n",
           "详细信息: \n1: 导入的源路径 = (\"%1 \") \n2: 导入类型 = ' %2 ' \n3: 产品名称 = \" %3 "
           "\" \n4: 版本 = ' %4 ' \n")
            .arg(state->property("Path").toString(), state->property("Type").toString(),
                 productTitle(), QString::fromStdString(g_appSettings.GetVersion()));
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->close();
    }
    fatalErrorText(text, details, QMessageBox::Ok, QMessageBox::Critical, QString());
}

void MyMainWindow::LoadDiscFiles() {
    const QString dvd =
        QString::fromLocal8Bit(g_appSettings.GetPermitImportDVDFileFormats().c_str());
    const QString bd =
        g_appSettings.GetProductKind() == kProductDvdOnly
            ? QString()
            : QString::fromLocal8Bit(g_appSettings.GetPermitImportBDFileFormats().c_str());
    if (dvd.isEmpty() && bd.isEmpty()) {
        return;
    }
    QString kinds = tr("DVD(%1)", "DVD(%1)").arg(slashed(dvd));
    QString filter = tr("DVD Files (%1)", "DVD 文件 (%1)").arg(patterns(dvd));
    if (!bd.isEmpty()) {
        kinds += tr(" and BD(%1)", " 和 BD(%1)").arg(slashed(bd));
        filter += tr(";;BD Files (%1)", ";;BD 文件 (%1)").arg(patterns(bd));
    }
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Open %1 Files...", "打开 %1 文件...").arg(kinds),
                                     m_strLastBDDVDImportFilePath, filter);
    if (chosen.isEmpty()) {
        return;
    }
    m_strLastBDDVDImportFilePath = chosen;
    importBDDVDTask(chosen);
}

void MyMainWindow::LoadDiscFolder() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Please select one folder or driver", "请选择一个文件夹或驱动器"),
        m_strLastBDDVDImportPath, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return;
    }
    m_strLastBDDVDImportPath = folder;
    const QStringList blurays = findDirsBySuffix(folder, QStringLiteral("BDMV"));
    if (blurays.isEmpty()) {
        importBDDVDTask(folder);
        return;
    }
    for (const QString& bluray : blurays) {
        importBDDVDTask(bluray);
    }
}
