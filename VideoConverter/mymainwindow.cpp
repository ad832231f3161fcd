// Start-up and shut-down of the main window: the constructor's fixed order of
// steps, the splash messages, the fatal exit and Release.
#include "mymainwindow.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QSplashScreen>
#include <QTextCodec>
#include <QThread>
#include <QVBoxLayout>

#include "AVBased/avmanager.h"
#include "AVBased/deviceprofile.h"
#include "AVBased/image.h"
#include "AVBased/profile.h"
#include "AboutDialog.h"
#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ConversionDialog.h"
#include "CrashReportor.h"
#include "LeftBehindNotice.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "ProfileTask.h"
#include "PropertiesDialog.h"
#include "QCMultiStream.h"
#include "SplitDialogClass.h"
#include "StaleOutputSweep.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestQuitHook.h"
#include "UselessImporterCollector.h"
#include "VideoEditorDialog.h"
#include "WebViewDialog.h"
#include "frmProfileManager.h"
#include "messageutils.h"
#include "profileConfig.h"
#include "profileSettings.h"
#include "profile_node_manager.h"
#include "systemhelpers.h"
#include "ui_mymainwindow.h"

namespace {

// How long Release waits for each worker thread to end.
constexpr unsigned long kThreadStopWaitMs = 5000;
constexpr int kFatalExitCode = 100;

}  // namespace

MyMainWindow::MyMainWindow(QWidget* splash, QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_MyMainWindowClass) {
    ui->setupUi(contentWidget());
    m_pContentLayout->setContentsMargins(1, 0, 1, 0);

    CreateCrashReport(QString::fromUtf8(g_appSettings.GetAppHome().c_str()));

    m_pSplash = splash;

    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(productTitle());
    setMinimizeToTaskbar(true);
    resize(minimumSizeHint());

    initFileSystemWatcher();
    initFileInfoWatcher();
    initAppLog();
    readSettings();
    initProductInfo();
    initAVbase();
    if (m_pAVManager == nullptr) {
        // Every later step and every import needs the manager.
        ExitAfterHaveFatalError(QString::fromUtf8(GetTarvoException()->GetMessage()));
    }
    initProfileFrame(QString());
    initTaskListView();
    m_pPropertiesDialog = new PropertiesDialog(this);
    initPlayerFrame();
    initMultiStreamDialog();
    initConveterDialog();
    initEditorDialog();
    initOptionDialog();
    initSignalSlot();
    initAboutDialog();
    initSplitDialog();
    initWebViewWindow();
    initUserCustomConfig();
    initAVManagerOptions();
    createActions();
    createMenus();
    createContextMenu();
    updateProductUI();

    setContentsMargins(0, 0, 0, 5);
    setTaskActFrameVisable(false);
    ui->moveDownButton->setEnabled(false);
    ui->moveUPButton->setEnabled(false);
    ui->deleteButton->setEnabled(false);

    emit sendUpdateUIControlStateSignal();
    updateStatusBar();
    updateSkin();
    initResTracer();
}

MyMainWindow::~MyMainWindow() {
    Release();
    delete ui;
    ui = nullptr;
    qDebug("%s: %s", Q_FUNC_INFO, "release memory");
}

void MyMainWindow::trackInfo(const QString& text, const QString& key) {
    debugPrintUtf8(key.isEmpty() ? text : QStringLiteral("%1: '%2'").arg(key, text));
}

void MyMainWindow::initMessage(const QString& text) {
    trackInfo(text, QString::fromLatin1(Q_FUNC_INFO));
    auto* splash = qobject_cast<QSplashScreen*>(m_pSplash.data());
    if (splash == nullptr) {
        return;
    }
    const float multiple = CSkinManager::instance()->GetMultiple();
    const QFontMetrics metrics(splash->font());
    const int lineHeight = metrics.lineSpacing() + metrics.height();
    const int count =
        lineHeight > 0 ? static_cast<int>(splash->height() * multiple) / lineHeight : 0;
    QString prefix;
    for (int i = 0; i < count; ++i) {
        prefix += QStringLiteral("<br>");
    }
    const QColor color = splash->property("splashMessageColor").value<QColor>();
    const QString message =
        QStringLiteral("%2<font color=%3 size=\"%4\">%1...</font>")
            .arg(text, prefix, color.name(), QString::number(static_cast<int>(3 * multiple)));
    splash->showMessage(message, Qt::AlignLeft | Qt::AlignBottom, Qt::black);
    QCoreApplication::processEvents();
}

QWidget* MyMainWindow::GetSplashFinishWindow() {
    qDebug("%s", Q_FUNC_INFO);
    m_pSplash = nullptr;
    scheduleTestQuit(this);
    return this;
}

void MyMainWindow::ExitAfterHaveFatalError(const QString& details) {
    qDebug("%s", Q_FUNC_INFO);
    fatalErrorText(tr("A fatal error has occured!", "发生了一个致命错误!"), details,
                   QMessageBox::Ok, QMessageBox::Critical, tr("Sorry!", "抱歉!"));
    qDebug("%s %d: application exit code = %d ", Q_FUNC_INFO, __LINE__, kFatalExitCode);
    std::fflush(nullptr);
    // At once: nothing of the half-built window may run, and no static
    // destructor may meet the live application object.
    std::_Exit(kFatalExitCode);
}

AVBased::IProfile* MyMainWindow::fullDiscCopyProfile() const {
    return m_bCopyProfileUsable ? m_pCopyProfile : nullptr;
}

void MyMainWindow::Release() {
    qDebug("%s, Release application resource", Q_FUNC_INFO);
    releaseTasks();
    writeSettings();
    stopThreads();

    delete m_pConversionDialog;
    m_pConversionDialog = nullptr;
    delete m_pEditorDialog;
    m_pEditorDialog = nullptr;
    delete m_pOptionDialog;
    m_pOptionDialog = nullptr;
    delete m_pSplitDialog;
    m_pSplitDialog = nullptr;
    delete m_pWebViewDialog;
    m_pWebViewDialog = nullptr;
    delete m_pMultiStreamDialog;
    m_pMultiStreamDialog = nullptr;
    delete m_pMultiStreamManager;
    m_pMultiStreamManager = nullptr;

    releaseProfiles();

    m_outputFileNames.clear();
    qDebug("%s", "void MyMainWindow::releaseTaskItemFromContainer(TaskItem*)");
    while (!m_taskItems.isEmpty()) {
        delete m_taskItems.takeLast();
    }
    m_bdRootPairs.clear();
    m_itemSourcePaths.clear();

    releaseBatchImporter();
    endProbers();
    if (m_pAVManager != nullptr) {
        qDebug("%s m_pAVManager->Free()", Q_FUNC_INFO);
        m_pAVManager->ReleaseUselessImporters();
        m_pAVManager->Free();
        m_pAVManager = nullptr;
    }
    if (m_pImageConverter != nullptr) {
        m_pImageConverter->Release();
        m_pImageConverter = nullptr;
    }
}

void MyMainWindow::releaseTasks() {
    if (ui == nullptr) {
        return;
    }
    ui->playerFrame->playerClose();
    forgetAllTaskPointers();
    // Sources first, then the items, whose destructors free the importers
    // they share: all of it must be gone before the AV manager is.
    m_videoTasks.FreeOpenSources();
    freeDiscSources(m_discSources.keys());
    m_pPreviewSource = nullptr;
    m_pPreviewImporter = nullptr;
    // The view lets go of the tasks; Release deletes them from the window's
    // own list, which owns them.
    ui->TaskTreeView->TakeAllTasks();
    emit sendDeleteTaskItem(nullptr);
    if (m_pAVManager != nullptr) {
        m_pAVManager->ReleaseUselessImporters();
    }
}

void MyMainWindow::stopThreads() {
    // The threads may still use the AV manager and the profiles: each is
    // stopped and waited for before those are released.
    while (!m_threads.isEmpty()) {
        QThread* thread = m_threads.takeFirst();
        thread->quit();
        thread->requestInterruption();
        if (thread->wait(kThreadStopWaitMs)) {
            delete thread;
        } else {
            qWarning("%s: a worker thread did not end; it is left running", Q_FUNC_INFO);
        }
    }
}

void MyMainWindow::releaseProfiles() {
    if (m_pNodeManager != nullptr && m_pNodeManager->getProfileConfig() != nullptr) {
        m_pNodeManager->getProfileConfig()->saveViewConfig();
    }
    delete m_pNodeManager;
    m_pNodeManager = nullptr;
    delete m_pProfileManager;
    m_pProfileManager = nullptr;
    delete m_pProfileSettings;
    m_pProfileSettings = nullptr;
    delete m_pPropertiesDialog;
    m_pPropertiesDialog = nullptr;

    if (m_pProfile != nullptr) {
        const QString path = QString::fromUtf8(g_appSettings.GetAppHome().c_str()) +
                             QStringLiteral("/lastProfile.xml");
        m_pProfile->Save(QFile::encodeName(path).constData());
        m_pProfile->Release();
        m_pProfile = nullptr;
    }
    if (m_pCopyProfile != nullptr) {
        m_pCopyProfile->Release();
        m_pCopyProfile = nullptr;
    }
    delete m_pProfileTask;
    m_pProfileTask = nullptr;
    if (m_pDeviceProfile != nullptr) {
        m_pDeviceProfile->Release();
        m_pDeviceProfile = nullptr;
    }
}

void MyMainWindow::initResTracer() {
    qDebug("%s", Q_FUNC_INFO);
    m_threads.append(new Internal::UselessImporterCollector(m_pAVManager));
}

// ---- Window events ------------------------------------------------------------------

bool MyMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (ui != nullptr && playOrPauseOnSpace(watched, event)) {
        return true;
    }
    return MyWidget::eventFilter(watched, event);
}

void MyMainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        return;
    }
    MyWidget::keyPressEvent(event);
}

void MyMainWindow::moveEvent(QMoveEvent* event) {
    MyWidget::moveEvent(event);
    // The preview's volume pop-up does not follow the window.
    if (ui != nullptr) {
        ui->playerFrame->hideVolumePopup();
    }
}

void MyMainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

void MyMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        retranslateMenus();
        if (m_pProfile != nullptr) {
            updateStatusBar();
        }
    }
    MyWidget::changeEvent(event);
}
