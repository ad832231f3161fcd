/*
 * Drives the Profile Settings dialog for tests. The constructor loads the library, wires the node
 * manager into the panel and the dialog, and fills a fixed source description. open() then puts a
 * loaded profile in the task and hands the dialog the task's address, so the dialog and the bench
 * share one ProfileTask. The input helpers find widgets by object name and act on them as a user
 * would.
 */
#include "SettingsBench.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "AVBased/profile.h"
#include "profileListFrame.h"
#include "profileSettings.h"
#include "profile_node_manager.h"

namespace {

const char kVideoCodec[] = "h264";
const char kAudioCodec[] = "aac";
constexpr qint64 kMinute = 60;
// The cast comes before the shift because 10 * 2^30 = 10737418240 does not fit a 32-bit int.
constexpr qint64 kFreeSpace = qint64(10) << 30;

}  // namespace

SettingsBench::SettingsBench() {
    m_ready = library.load();
    panel = std::make_unique<ProfileListFrame>();
    panel->setNodeManager(&library.manager());
    dialog = std::make_unique<frmProfileSettings>(nullptr);
    dialog->setProperty("underTest", true);
    dialog->setNodeManager(&library.manager());
    dialog->setProfileListFrame(panel.get());

    task.hasTask = true;
    task.hasVideo = true;
    task.taskName = QStringLiteral("holiday.mp4");
    task.media.vcodec = kVideoCodec;
    task.media.acodec = kAudioCodec;
    task.media.width = 1280;
    task.media.height = 720;
    task.media.fps = 30.0;
    task.media.vbitrate = 3000000;
    task.media.abitrate = 128000;
    task.media.sampleRate = 48000;
    task.media.channels = 2;
    task.selectedDuration = kMinute;
    task.freeSpace = kFreeSpace;
}

SettingsBench::~SettingsBench() {
    // The dialog goes first, since it was given a pointer to the task whose profile is released
    // next.
    dialog.reset();
    if (task.profile != nullptr) {
        task.profile->Release();
    }
}

QWidget* SettingsBench::dialogWidget() const {
    return dialog.get();
}

AVBased::IProfile* SettingsBench::load(int id) {
    LnkData* link = library.link(id);
    return link != nullptr ? library.manager().loadProfile(*link) : nullptr;
}

bool SettingsBench::open(int id) {
    AVBased::IProfile* profile = load(id);
    // Loading comes before the release below, so a failed id leaves the earlier profile in the
    // task.
    if (profile == nullptr) {
        return false;
    }
    if (task.profile != nullptr) {
        task.profile->Release();
    }
    task.profile = profile;
    dialog->setProfileTask(&task);
    dialog->show();
    // Visibility is the fallback when no expose event arrives before the timeout.
    return QTest::qWaitForWindowExposed(dialog.get()) || dialog->isVisible();
}

void SettingsBench::type(const char* name, const QString& text) {
    QComboBox* box = combo(name);
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QTest::keyClicks(box->lineEdit(), text);
}

bool SettingsBench::choose(const char* name, const QString& text) {
    QComboBox* box = combo(name);
    // findText matches the whole text, case-sensitively, by default.
    const int index = box->findText(text);
    if (index < 0) {
        return false;
    }
    box->setCurrentIndex(index);
    return true;
}

QString SettingsBench::info() const {
    return child<QTextBrowser>("textBrowser")->toPlainText();
}

void SettingsBench::pressOk() {
    child<QDialogButtonBox>("btnBox")->button(QDialogButtonBox::Ok)->click();
}

void SettingsBench::pressCancel() {
    child<QDialogButtonBox>("btnBox")->button(QDialogButtonBox::Cancel)->click();
}
