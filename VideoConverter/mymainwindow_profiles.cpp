// Profile set-up of the main window: the device profile, the profile library
// with its windows, the current output profile (the one saved at the last
// exit, else the library's default), the full-disc-copy profile and the pop
// button that shows the current profile.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "BaseException.h"
#include "CAppSettings.h"
#include "ProfileTask.h"
#include "frmProfileManager.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "profileConfig.h"
#include "POPControl.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profileSettings.h"
#include "profile_node_manager.h"
#include "sysutils_dir.h"
#include "ui_mymainwindow.h"

namespace {

// The number is also the file name: loadFullDiscCopyProfile reads profile/10001701.xml below the
// program's folder.
constexpr int kFullDiscCopyProfileID = 10001701;

// Copies the text of the last recorded error, so the string survives a later Clear() of the shared
// exception object.
QString errorMessage() {
    return QString::fromUtf8(GetTarvoException()->GetMessage());
}

// A missing profile or format counts as the normal type, whereas isRemuxProfile throws in that
// case.
int profileType(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    return format != nullptr ? format->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
}

// A profile read from path, owned by the caller, or null when it cannot be
// read (the empty object is released).
AVBased::IProfile* loadProfileFile(const QString& path) {
    AVBased::IProfile* profile = CreateProfile();
    if (profile == nullptr) {
        return nullptr;
    }
    // encodeName() turns the path into the encoding the system uses for file names, which matters
    // for folders with non-ASCII names.
    if (!profile->Load(QFile::encodeName(path).constData())) {
        qWarning("%s: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        profile->Release();
        return nullptr;
    }
    return profile;
}

// text, then which file of the library failed and why. The message box
// shows rich text: the file's name and the reason are escaped.
QString withFileProblem(const QString& text, const ProfileConfig::FileProblem& problem) {
    if (problem.isEmpty()) {
        return text;
    }
    // Both values go into one arg() call, so a "%2" inside the file's path is not taken for the
    // second placeholder. The text passed in is not escaped here; a caller must hand over text
    // that is fit for rich text.
    return text + QStringLiteral("<br>") +
           MyMainWindow::tr("The file \"%1\" cannot be used: %2", "文件\"%1\"无法使用：%2")
               .arg(problem.path.toHtmlEscaped(), problem.reason.toHtmlEscaped());
}

// A damaged system library: the start goes on with the profiles read
// before the damage (none perhaps: then with the default profile alone), and
// the user is told which file is damaged and why.
void warnDamagedLibrary(const ProfileConfig::FileProblem& problem, int profiles) {
    qWarning("%s: %s is damaged (%s); %d profiles read", Q_FUNC_INFO, qUtf8Printable(problem.path),
             qUtf8Printable(problem.reason), profiles);
    const QString damaged =
        MyMainWindow::tr("The profile library \"%1\" is damaged: %2.", "配置文件库“%1”已损坏：%2。")
            .arg(problem.path.toHtmlEscaped(), problem.reason.toHtmlEscaped());
    // The second sentence depends on how much was read: with 12 profiles it names the 12 that are
    // offered, with 0 it says that none could be read.
    const QString offered =
        profiles > 0 ? MyMainWindow::tr(
                           "The %1 profiles read before the damage are offered; install the "
                           "program again to have all of them.",
                           "仅提供损坏之前读取的 %1 个配置文件；重新安装程序可恢复全部配置文件。")
                           .arg(profiles)
                     : MyMainWindow::tr(
                           "No profile could be read from it; install the program again to "
                           "have all of them.",
                           "无法从中读取任何配置文件；重新安装程序可恢复全部配置文件。");
    Tarvo::Utililty_Qt::notifyUser(damaged + QStringLiteral("<br>") + offered, QString(),
                                   QMessageBox::Ok, QMessageBox::Warning, QString());
}

}  // namespace

// Throws when there is no profile or format instead of answering false. The callers in this
// program's main window run it inside TARVO_BOUNDARY_VOID with the result preset to false, so a
// failure counts as "not remux".
bool isRemuxProfile(AVBased::IProfile* profile) {
    // Every failure, the missing profile's own included, leaves as
    // ERR_UNEXPECTED (a standard exception as ERR_STD_EXCEPTION).
    return TARVO_WRAP_FOREIGN([&] {
        if (profile == nullptr || profile->GetFormat() == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        return profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_REMUX;
    });
}

// The message comes first, because the second call ends the program and the user would otherwise
// not learn the reason.
void MyMainWindow::fatalProfileError(const QString& text, const QString& details) {
    fatalErrorText(text, details, QMessageBox::Ok, QMessageBox::Critical, QString());
    ExitAfterHaveFatalError(QString());
}

// The result belongs to the caller, which stores it in m_pProfile and releases it there when it is
// replaced.
AVBased::IProfile* MyMainWindow::createDefaultProfileOrExit() {
    AVBased::IProfile* profile = m_pNodeManager->getProfileConfig()->createDefaultProfile();
    qDebug("%s %d: createDefaultProfile: %s ", Q_FUNC_INFO, __LINE__,
           profile != nullptr ? "true" : "false");
    if (profile == nullptr) {
        // Tells which file kept the default profile from being made; when there is no such file,
        // withFileProblem leaves the message as it is.
        const ProfileConfig::FileProblem problem =
            m_pNodeManager->getProfileConfig()->defaultProfileProblem();
        GetTarvoException()->Set(ERR_UNEXPECTED, "Can't create DefaultProfile! ", __LINE__,
                                 __FILE__);
        const QString text = tr("Can't create DefaultProfile!", "无法创建默认配置文件!");
        fatalProfileError(withFileProblem(text, problem), text);
    }
    return profile;
}

// Builds the profile side of the window in a fixed order: paths, library, current profile, then
// the windows that show them. The library has to be loaded before a profile can be chosen or
// looked up, and the profile must exist before the pop button and the merge box are set from it.
void MyMainWindow::initProfileFrame(QString) {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Profile Frame", "初始化配置文件框架"));

    m_pDeviceProfile = CreateDeviceProfile();
    m_pNodeManager = new ProfileNodeManager;
    m_pProfileManager = new frmProfileManager(this);
    m_pProfileSettings = new frmProfileSettings(this);
    // Minimizing the settings window does not hide it; its signal minimizes the main window
    // instead.
    m_pProfileSettings->setHideOnMinimize(false);
    connect(m_pProfileSettings, &MyWidget::minimizedSignal, this, &QWidget::showMinimized);

    ProfileConfig* config = m_pNodeManager->getProfileConfig();
    const QString appFolder = QCoreApplication::applicationDirPath();
    // The system library, its profiles and the icons lie beside the program, while the custom
    // profiles and the saved settings further down lie in the user's home folder for the
    // application.
    config->setSystemLibPath(appFolder + QStringLiteral("/all_profile.xml"));
    config->setProfileDir(appFolder + QStringLiteral("/profile/"));
    config->setIconDir(appFolder + QStringLiteral("/ICON/"));
    config->setProductName(QString::fromUtf8(g_appSettings.GetProductName().c_str()));

    const QString home = QString::fromUtf8(g_appSettings.GetAppHome().c_str());
    const QString customDir = home + QStringLiteral("/custom/");
    if (!QDir(customDir).exists()) {
        // Cleared first so that the code tested after the attempt can only come from creating this
        // folder, not from an earlier error.
        GetTarvoException()->Clear();
        TARVO_BOUNDARY_VOID(
            [&] { TarvoBased::create_directory_tree(customDir.toUtf8().constData()); });
        if (GetTarvoException()->GetCode() != 0) {
            fatalProfileError(tr("Create '%1' path failure!", "创建路径 '%1' 失败!").arg(customDir),
                              errorMessage());
        }
    }
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    // All paths must be set before execLoadData(), which reads the library through this
    // configuration.
    config->setCustomDir(customDir);
    config->setCustomLibPath(home + QStringLiteral("/custom.xml"));
    config->setSerialPath(home + QStringLiteral("/profile_config.xml"));
    config->setViewConfigPath(home + QStringLiteral("/profile.cfg"));

    const bool loaded = config->execLoadData();
    qDebug("%s %d: pconfig->execLoadData() return %s", Q_FUNC_INFO, __LINE__,
           loaded ? "true" : "false");
    config->loadViewConfig();
    // Two degrees of failure are told apart: a load that returns false ends the program, while a
    // load that succeeds but reports a library problem leads to a warning and goes on with the
    // profiles that were read.
    if (!loaded) {
        fatalProfileError(withFileProblem(tr("Load ProfileCfg failure!", "加载配置文件失败!"),
                                          config->libraryProblem()),
                          errorMessage());
    }
    if (!config->libraryProblem().isEmpty()) {
        warnDamagedLibrary(config->libraryProblem(), config->systemLinkCount());
    }
    // An error left over from a damage that was tolerated must not be taken for a failure of the
    // steps that follow.
    GetTarvoException()->Clear();

    const QString lastProfile = home + QStringLiteral("/lastProfile.xml");
    if (QFile::exists(lastProfile)) {
        qDebug("%s %d: lastProfile exist: %s ", Q_FUNC_INFO, __LINE__, qUtf8Printable(lastProfile));
        // An unreadable file gives null, so the default profile below covers both a missing and a
        // damaged last profile.
        m_pProfile = loadProfileFile(lastProfile);
        if (m_pProfile != nullptr) {
            qDebug("%s %d: LastProfile load successfully. ", Q_FUNC_INFO, __LINE__);
        }
    }
    if (m_pProfile == nullptr) {
        m_pProfile = createDefaultProfileOrExit();
    }

    m_pNodeManager->beginUpdate(0);
    m_pNodeManager->endUpdate();

    m_pProfileManager->setNodeManager(m_pNodeManager);
    // One list panel serves both the settings window and the pop button, so a change to it shows
    // in both places.
    ProfileListFrame* panel = m_pProfileManager->profileListFrame();
    m_pProfileSettings->setProfileListFrame(panel);
    m_pProfileSettings->setNodeManager(m_pNodeManager);
    m_pProfileSettings->setAVManager(m_pAVManager);
    ui->profilePopFrame->setPopupWidget(panel);

    // A profile whose link has gone (a custom profile deleted since) gives
    // way to the default.
    if (m_pNodeManager->findLnkData(m_pProfile) == nullptr) {
        qDebug("%s %d: the last profile is no longer in the library", Q_FUNC_INFO, __LINE__);
        m_pProfile->Release();
        m_pProfile = nullptr;
        m_pProfile = createDefaultProfileOrExit();
    }
    GetTarvoException()->Clear();
    qDebug("%s %d: current profile %d \"%s\"", Q_FUNC_INFO, __LINE__,
           m_pProfile->GetInfo()->GetID(), m_pProfile->GetInfo()->GetName());
    showCurrentProfile();
    updateMergeControl();

    // The shared task object gets pointers to this window's widgets, so it must not use them after
    // the window is gone.
    m_pProfileTask = SingleProfileTask::instance();
    m_pProfileTask->taskView = ui->TaskTreeView;
    m_pProfileTask->outputCombo = ui->outputComboBox;

    connect(ui->profilePopFrame, &ProfilePopFrame::popQuery, this,
            &MyMainWindow::on_profile_popQuery);
    connectProfileControls();
    // The reminder looks at m_pProfile when OK is clicked, so the new profile has to be in place
    // by then for the check to concern it.
    connect(m_pProfileSettings->okButton(), &QPushButton::clicked, this,
            &MyMainWindow::CheckWhetherRemindUsers);
    // The same connection was made above; the unique flag keeps the signal from minimizing the
    // window twice.
    connect(m_pProfileSettings, &MyWidget::minimizedSignal, this, &QWidget::showMinimized,
            Qt::UniqueConnection);

    loadFullDiscCopyProfile();
}

// Prefers the name in the library's link and falls back to the profile's own name when no link is
// found. Needs a current profile, since m_pProfile is used without a test.
void MyMainWindow::showCurrentProfile() {
    LnkData* link = m_pNodeManager->findLnkData(m_pProfile);
    const QString name =
        link != nullptr ? link->Name : QString::fromUtf8(m_pProfile->GetInfo()->GetName());
    ui->profilePopFrame->setCurrentProfile(
        m_pNodeManager->getProfileConfig()->getProfileIcon(m_pProfile), name);
}

// Only switches controls off: a profile of another type leaves them as they are. Remux disables
// merging and the settings button, multi-track disables merging alone.
void MyMainWindow::updateMergeControl() {
    bool remux = false;
    TARVO_BOUNDARY_VOID([&] { remux = isRemuxProfile(m_pProfile); });
    if (remux) {
        // The check mark is removed before the box is disabled, or merging would stay on with no
        // way for the user to turn it off.
        ui->cbMerge->setChecked(false);
        ui->cbMerge->setEnabled(false);
        ui->profileSettingsButton->setEnabled(false);
    } else if (profileType(m_pProfile) == AVBased::PROFILE_TYPE_MULTI_TRACK) {
        ui->cbMerge->setChecked(false);
        ui->cbMerge->setEnabled(false);
    }
}

void MyMainWindow::loadFullDiscCopyProfile() {
    const QString path = QCoreApplication::applicationDirPath() +
                         QStringLiteral("/profile/%1.xml").arg(kFullDiscCopyProfileID);
    m_pCopyProfile = CreateProfile();
    // The null test comes first, so Load() is not called when no profile object could be created.
    m_bCopyProfileUsable =
        m_pCopyProfile != nullptr && m_pCopyProfile->Load(QFile::encodeName(path).constData());
    if (m_bCopyProfileUsable) {
        qDebug("%s %d: %s", Q_FUNC_INFO, __LINE__, "copy Profile load successfully.");
    } else {
        // Kept, but never handed to a copy: a full disc copy with this
        // profile is refused.
        qDebug("%s %d: %s", Q_FUNC_INFO, __LINE__, "copy Profile load failure.");
    }
}

void MyMainWindow::on_profile_popQuery(bool&) {
    // Points the node manager at the current profile when the pop button asks, so the list opens
    // on the profile in use. Before set-up has finished either pointer may be null, and the
    // request is then ignored.
    if (m_pNodeManager != nullptr && m_pProfile != nullptr) {
        m_pNodeManager->setCurrentProfile(m_pProfile);
    }
}
