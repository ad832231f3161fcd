// The profile windows as the main window opens and follows them: the
// Settings button, Tools > Customize Profile and the chooser's Customize
// button open them; a profile saved as a custom one with the Settings
// dialog is the current profile and is listed after the program starts
// again; a copy profile chosen in the dialog turns the settings off; the
// editor is reminded of what the new profile allows, and an audio-only
// profile accepted there switches the editor's audio editing off.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "AVBased/profile.h"
#include "MediaProbe.h"
#include "ModalAnswers.h"
#include "MyVideoEditorDialogClass.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "WindowLookup.h"
#include "WindowSandbox.h"
#include "frmProfileManager.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profileSaveDialog.h"
#include "profileSettings.h"
#include "profile_node_manager.h"

using WindowLookup::child;

namespace {

constexpr int kMp4 = 10001001;
constexpr int kMp3 = 10001101;
constexpr int kCopySameFormat = 10001702;

int idOf(AVBased::IProfile* profile) {
    return profile->GetInfo()->GetID();
}

// Picks the profile of link id in the window's chooser.
void pick(MyMainWindow& window, int id) {
    auto* panel = window.findChild<ProfileListFrame*>();
    for (LnkData& link : panel->nodeManager()->links()) {
        if (link.ID == id) {
            emit panel->selectLnkData(link);
            return;
        }
    }
}

QAction* actionNamed(QWidget* window, const QString& text) {
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

void pressButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    child<QDialogButtonBox>(dialog, "btnBox")->button(which)->click();
}

}  // namespace

class MainWindowProfilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        QVERIFY(m_media.isValid());
        m_clip = m_media.filePath(QStringLiteral("holiday.mp4"));
        QVERIFY(MediaProbe::makeClip(m_clip.toStdString(), 1.0, 640, 360, 25));
        m_answers = new ModalAnswers(this);
    }

    void init() { m_answers->clear(); }

    void theButtonsAndTheMenuOpenTheWindows() {
        MyMainWindow window(nullptr, nullptr);
        auto* settings = window.findChild<frmProfileSettings*>();
        auto* manager = window.findChild<frmProfileManager*>();
        QVERIFY(settings != nullptr && manager != nullptr);
        settings->setProperty("underTest", true);
        manager->setProperty("underTest", true);

        child<QToolButton>(&window, "profileSettingsButton")->click();
        QVERIFY(settings->isVisible());
        QVERIFY(settings->isModal());
        QCOMPARE(idOf(settings->shownProfile()), idOf(window.currentProfile()));
        pressButton(settings, QDialogButtonBox::Cancel);
        QVERIFY(!settings->isVisible());

        QAction* customize = actionNamed(&window, QStringLiteral("Customize Profile"));
        QVERIFY(customize != nullptr);
        customize->trigger();
        QVERIFY(manager->isVisible());
        QCOMPARE(manager->windowModality(), Qt::ApplicationModal);
        child<QPushButton>(manager, "cancelButton")->click();
        QVERIFY(!manager->isVisible());

        child<QPushButton>(manager->profileListFrame(), "btnCustom")->click();
        QVERIFY(manager->isVisible());
        child<QPushButton>(manager, "cancelButton")->click();
        QVERIFY2(m_answers->unexpected.isEmpty(), qPrintable(m_answers->unexpected.join(" | ")));
    }

    void aProfileSavedAsCustomIsCurrentAfterARestart() {
        int custom = 0;
        {
            MyMainWindow window(nullptr, nullptr);
            window.importTaskList(QStringList{m_clip});
            child<TaskItemTreeView>(&window, "TaskTreeView")->SelectRow(0);
            auto* settings = window.findChild<frmProfileSettings*>();
            settings->setProperty("underTest", true);
            child<QToolButton>(&window, "profileSettingsButton")->click();
            QVERIFY(settings->isVisible());
            QComboBox* size = child<QComboBox>(settings, "cbbVSize");
            size->lineEdit()->setText(QStringLiteral("640*360"));
            m_answers->push([](QWidget* modal) {
                auto* save = qobject_cast<frmProfileSaveDialog*>(modal);
                if (save == nullptr) {
                    return;
                }
                child<QLineEdit>(save, "lineEdit")->setText(QStringLiteral("Holiday 360p"));
                child<QDialogButtonBox>(save, "btnBox")->button(QDialogButtonBox::Ok)->click();
            });
            child<QPushButton>(settings, "btnSaveAs")->click();
            QTRY_COMPARE(m_answers->pending(), 0);
            pressButton(settings, QDialogButtonBox::Ok);
            QVERIFY(!settings->isVisible());
            custom = idOf(window.currentProfile());
            QVERIFY(isCustomID(custom));
            QCOMPARE(window.currentProfile()->GetVideo()->GetWidth(), 640);
        }
        MyMainWindow window(nullptr, nullptr);
        QCOMPARE(idOf(window.currentProfile()), custom);
        ProfileNodeManager* manager = window.findChild<ProfileListFrame*>()->nodeManager();
        LnkData* listed = manager->findLnkData(window.currentProfile());
        QVERIFY(listed != nullptr);
        QCOMPARE(listed->Name, QStringLiteral("Holiday 360p"));
        QVERIFY(listed->category->flags & pfCustom);
        QVERIFY2(m_answers->unexpected.isEmpty(), qPrintable(m_answers->unexpected.join(" | ")));
    }

    void aCopyProfileChosenInTheDialogTurnsTheSettingsOff() {
        MyMainWindow window(nullptr, nullptr);
        auto* settings = window.findChild<frmProfileSettings*>();
        settings->setProperty("underTest", true);
        pick(window, kMp4);
        auto* button = child<QToolButton>(&window, "profileSettingsButton");
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(settings->isVisible());
        // While the dialog shows, the pick is the dialog's.
        pick(window, kCopySameFormat);
        QCOMPARE(idOf(window.currentProfile()), kMp4);
        pressButton(settings, QDialogButtonBox::Ok);
        QCOMPARE(idOf(window.currentProfile()), kCopySameFormat);
        QVERIFY(!button->isEnabled());
        QVERIFY(!child<QCheckBox>(&window, "cbMerge")->isEnabled());
    }

    void theEditorIsRemindedOfTheNewProfile() {
        MyMainWindow window(nullptr, nullptr);
        pick(window, kMp4);
        QCOMPARE(idOf(window.currentProfile()), kMp4);
        window.importTaskList(QStringList{m_clip});
        child<TaskItemTreeView>(&window, "TaskTreeView")->SelectRow(0);
        window.shouldSelectItem();
        auto* editor = window.findChild<VideoEditorDialog*>();
        QSignalSpy sizes(&window, &MyMainWindow::sentSizeAndRatioToEditorDialog);

        // Hidden editor: nothing.
        window.CheckWhetherRemindUsers();
        QCOMPARE(sizes.size(), 0);

        editor->show();
        window.CheckWhetherRemindUsers();
        QCOMPARE(sizes.size(), 1);
        QCOMPARE(sizes[0][0].toInt(), 640);
        QCOMPARE(sizes[0][1].toInt(), 360);

        // A copy profile cannot carry edits: the editor's user is told.
        pick(window, kCopySameFormat);
        QCOMPARE(idOf(window.currentProfile()), kCopySameFormat);
        m_answers->pushBox(QMessageBox::Ok);
        window.CheckWhetherRemindUsers();
        QTRY_COMPARE(m_answers->pending(), 0);
        QCOMPARE(m_answers->texts.size(), 1);
        QVERIFY(m_answers->texts[0].startsWith(
            QStringLiteral("The selected output format does not support editing function.")));
        QCOMPARE(sizes.size(), 1);
        editor->hide();
    }

    // The editor open on a task, its "Go to Settings section" opens Profile
    // Settings, a profile is chosen there and accepted: a profile with
    // video leaves the editor's audio editing on, an audio-only profile
    // switches it off.
    void anAudioOnlyProfileSwitchesTheEditorsAudioOff() {
        MyMainWindow window(nullptr, nullptr);
        pick(window, kMp4);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.importTaskList(QStringList{m_clip});
        auto* tasks = child<TaskItemTreeView>(&window, "TaskTreeView");
        QTRY_COMPARE(tasks->GetTaskCount(), 1);
        tasks->SelectRow(0);
        window.shouldSelectItem();
        child<QToolButton>(&window, "editButton")->click();
        auto* editor = window.findChild<VideoEditorDialog*>();
        QTRY_VERIFY(editor->isVisible());
        QGroupBox* audio = editor->form()->AudioEditorGroupBox;
        audio->setChecked(true);
        auto* settings = window.findChild<frmProfileSettings*>();
        settings->setProperty("underTest", true);
        const struct {
            int profile;
            bool audioKept;
        } cases[] = {{kMp4, true}, {kMp3, false}};
        for (const auto& c : cases) {
            editor->form()->LinkProfileSettingButton->click();
            QVERIFY(settings->isVisible());
            pick(window, c.profile);
            pressButton(settings, QDialogButtonBox::Ok);
            QVERIFY(!settings->isVisible());
            QCOMPARE(idOf(window.currentProfile()), c.profile);
            QVERIFY(editor->isVisible());
            QVERIFY2(audio->isChecked() == c.audioKept,
                     qPrintable(QStringLiteral("profile %1: audio editing %2")
                                    .arg(c.profile)
                                    .arg(audio->isChecked() ? "on" : "off")));
        }
        QVERIFY(!editor->GetAudioEdit().enabled);
        editor->form()->btnCancel->click();
        QTRY_VERIFY(!editor->isVisible());
        QVERIFY2(m_answers->unexpected.isEmpty(), qPrintable(m_answers->unexpected.join(" | ")));
    }

private:
    QTemporaryDir m_media;
    QString m_clip;
    ModalAnswers* m_answers = nullptr;
};

int main(int argc, char* argv[]) {
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    MainWindowProfilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowProfilesTest.moc"
