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
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>

#include "AVBased/profile.h"
#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "MediaProbe.h"
#include "ModalAnswers.h"
#include "MyVideoEditorDialogClass.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "WindowLookup.h"
#include "WindowSandbox.h"
#include "frmProfileManager.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profileSaveDialog.h"
#include "profileSettings.h"
#include "sizetexts.h"
#include "profile_node_manager.h"

using WindowLookup::child;

namespace {

constexpr int kMp4 = 10001001;
constexpr int kMp4Hevc = 10001002;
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

// Answers the Save As dialog with name.
ModalAnswers::Answer saveAs(const QString& name) {
    return [name](QWidget* modal) {
        auto* save = qobject_cast<frmProfileSaveDialog*>(modal);
        if (save == nullptr) {
            return;
        }
        child<QLineEdit>(save, "lineEdit")->setText(name);
        child<QDialogButtonBox>(save, "btnBox")->button(QDialogButtonBox::Ok)->click();
    };
}

// The settings' task table: each row's source and target cells by its
// label.
QMap<QString, QStringList> taskTable(QWidget* settings) {
    QMap<QString, QStringList> rows;
    QTextDocument* document = child<QTextBrowser>(settings, "textBrowser")->document();
    for (QTextFrame* frame : document->rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        for (int row = 0; table != nullptr && row < table->rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columns(); ++column) {
                QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
                cursor.setPosition(table->cellAt(row, column).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                cells << cursor.selectedText();
            }
            rows.insert(cells.value(0), cells.mid(1));
        }
    }
    return rows;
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
            saveAs640(window, QStringLiteral("Holiday 360p"));
            if (QTest::currentTestFailed()) {
                return;
            }
            custom = idOf(window.currentProfile());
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

    // A custom profile made from "MP4 HEVC Video" at 640*360 and used, then
    // deleted in the settings: the built-in profile comes back with its own
    // settings, shown in the dialog and kept after Cancel, so the next
    // conversion writes the source's size.
    void deletingTheCustomProfileGivesTheBuiltInItsOwnSettings() {
        MyMainWindow window(nullptr, nullptr);
        window.importTaskList(QStringList{m_clip});
        child<TaskItemTreeView>(&window, "TaskTreeView")->SelectRow(0);
        pick(window, kMp4Hevc);
        saveAs640(window, QStringLiteral("My 640 HEVC"));
        if (QTest::currentTestFailed()) {
            return;
        }
        const int custom = idOf(window.currentProfile());

        auto* settings = window.findChild<frmProfileSettings*>();
        QComboBox* size = child<QComboBox>(settings, "cbbVSize");
        child<QToolButton>(&window, "profileSettingsButton")->click();
        QVERIFY(settings->isVisible());
        auto* shown = child<ProfilePopFrame>(settings, "framePop");
        QCOMPARE(shown->text(), QStringLiteral("My 640 HEVC"));
        QCOMPARE(size->lineEdit()->text(), QStringLiteral("640*360"));
        // Deleted at once: nothing is asked.
        child<QPushButton>(settings, "btnDelete")->click();
        QCOMPARE(shown->text(), QStringLiteral("MP4 HEVC Video"));
        QCOMPARE(size->lineEdit()->text(), QStringLiteral("original"));
        pressButton(settings, QDialogButtonBox::Cancel);

        AVBased::IProfile* current = window.currentProfile();
        QCOMPARE(idOf(current), kMp4Hevc);
        QCOMPARE(current->GetVideo()->GetWidth(), 0);
        QCOMPARE(current->GetVideo()->GetHeight(), 0);
        QCOMPARE(child<ProfilePopFrame>(&window, "profilePopFrame")->text(),
                 QStringLiteral("MP4 HEVC Video"));
        ProfileNodeManager* manager = window.findChild<ProfileListFrame*>()->nodeManager();
        for (const LnkData& link : manager->links()) {
            QVERIFY(link.ID != custom && link.BaseID != custom);
        }
        QVERIFY2(m_answers->unexpected.isEmpty(), qPrintable(m_answers->unexpected.join(" | ")));
    }

    // The settings' task table for a sound file and a video without sound,
    // under a profile of picture and sound: the task is described, the
    // stream the source lacks reads "none" on both sides, and the source's
    // size is given.
    void theTaskTableDescribesSoundFilesAndSilentVideos() {
        const QString song = m_media.filePath(QStringLiteral("song.mp3"));
        const QString voice = m_media.filePath(QStringLiteral("voice.wav"));
        const QString silent = m_media.filePath(QStringLiteral("silent.mkv"));
        QVERIFY(
            MediaProbe::ffmpeg("-f lavfi -i sine=d=2:sample_rate=44100 -ac 2 -c:a libmp3lame "
                               "-b:a 128k '" +
                               song.toStdString() + "'"));
        QVERIFY(MediaProbe::ffmpeg("-f lavfi -i sine=d=2:sample_rate=22050 -ac 1 -c:a pcm_s16le '" +
                                   voice.toStdString() + "'"));
        QVERIFY(MediaProbe::ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25:d=2 -an -c:v mpeg4 '" +
                                   silent.toStdString() + "'"));
        MyMainWindow window(nullptr, nullptr);
        window.importTaskList(QStringList{song, voice, silent});
        pick(window, kMp4);
        auto* settings = window.findChild<frmProfileSettings*>();
        settings->setProperty("underTest", true);
        auto* tasks = child<TaskItemTreeView>(&window, "TaskTreeView");
        const QString none = QStringLiteral("none");
        struct Expected {
            QString file;
            QStringList audioCodec, sampleRate, channels, videoCodec, videoSize;
        };
        const QList<Expected> expected = {
            {song,
             {"mp3", "aac"},
             {"44100", "44100"},
             {"Stereo", "Stereo"},
             {none, none},
             {"", ""}},
            {voice,
             {"pcm_s16le", "aac"},
             {"22050", "44100"},
             {"Mono", "Stereo"},
             {none, none},
             {"", ""}},
            {silent, {none, none}, {"", ""}, {"", ""}, {"mpeg4", "h264"}, {"320*240", "320*240"}},
        };
        for (int row = 0; row < expected.size(); ++row) {
            const Expected& e = expected[row];
            tasks->SelectRow(row);
            child<QToolButton>(&window, "profileSettingsButton")->click();
            QVERIFY(settings->isVisible());
            const QString name = QFileInfo(e.file).fileName();
            const QMap<QString, QStringList> table = taskTable(settings);
            const QString all = child<QTextBrowser>(settings, "textBrowser")->toPlainText();
            QVERIFY2(all.startsWith(QStringLiteral("Task information of: \"%1\"").arg(name)),
                     qPrintable(all));
            QCOMPARE(table.value("Audio Codec"), e.audioCodec);
            QCOMPARE(table.value("Audio SampleRate(hz)"), e.sampleRate);
            QCOMPARE(table.value("Audio Channels"), e.channels);
            QCOMPARE(table.value("Video Codec"), e.videoCodec);
            QCOMPARE(table.value("Video Size(pix)"), e.videoSize);
            QCOMPARE(table.value("File Size").value(0),
                     Tarvo::Utililty_Qt::sizeToString(quint64(QFileInfo(e.file).size())));
            // The estimate counts only the streams the output has.
            QVERIFY2(!table.value("File Size").value(1).isEmpty(), qPrintable(all));
            pressButton(settings, QDialogButtonBox::Cancel);
        }
        QVERIFY2(m_answers->unexpected.isEmpty(), qPrintable(m_answers->unexpected.join(" | ")));
    }

    // A DVD's or a Blu-ray's own row is no task of its own: its titles are.
    // The table asks for a task instead of saying the disc holds neither
    // sound nor picture; a title below it is described.
    void theTaskTableAsksForATitleOnADiscsRow() {
        if (!DiscFixtures::toolsAvailable() || !BlurayFixtures::toolsAvailable()) {
            QSKIP("the disc authoring tools are missing");
        }
        const QString dvd = QString::fromStdString(DiscFixtures::dvdImage());
        const QString bluray = QString::fromStdString(BlurayFixtures::discImage());
        QVERIFY2(!dvd.isEmpty() && !bluray.isEmpty(), "the test discs could not be made");
        MyMainWindow window(nullptr, nullptr);
        window.importTaskList(QStringList{dvd, bluray});
        auto* tasks = child<TaskItemTreeView>(&window, "TaskTreeView");
        QTRY_COMPARE_WITH_TIMEOUT(tasks->GetTaskCount(), 2, 60000);
        pick(window, kMp4);
        auto* settings = window.findChild<frmProfileSettings*>();
        settings->setProperty("underTest", true);
        auto* browser = child<QTextBrowser>(settings, "textBrowser");
        const QStringList codecs = {QStringLiteral("mpeg2video"), QStringLiteral("h264")};
        for (int row = 0; row < 2; ++row) {
            TaskItem* disc = tasks->GetTask(row);
            QVERIFY(!disc->GetDescendants().isEmpty());
            TaskItem* title = disc->GetDescendants().first();
            for (TaskItem* item : {disc, title}) {
                tasks->SelectTask(item);
                child<QToolButton>(&window, "profileSettingsButton")->click();
                QVERIFY(settings->isVisible());
                const QString all = browser->toPlainText();
                if (item == disc) {
                    QVERIFY2(all.startsWith(QStringLiteral("No task is selected.")),
                             qPrintable(all));
                } else {
                    QVERIFY2(all.startsWith(QStringLiteral("Task information of: \"%1\"")
                                                .arg(title->GetTaskName())),
                             qPrintable(all));
                    QCOMPARE(taskTable(settings).value("Video Codec").value(0), codecs[row]);
                }
                pressButton(settings, QDialogButtonBox::Cancel);
            }
        }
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
    // Through the window: Settings, the size 640*360, Save As name, OK; the
    // new custom profile is then current.
    void saveAs640(MyMainWindow& window, const QString& name) {
        auto* settings = window.findChild<frmProfileSettings*>();
        settings->setProperty("underTest", true);
        child<QToolButton>(&window, "profileSettingsButton")->click();
        QVERIFY(settings->isVisible());
        child<QComboBox>(settings, "cbbVSize")->lineEdit()->setText(QStringLiteral("640*360"));
        m_answers->push(saveAs(name));
        child<QPushButton>(settings, "btnSaveAs")->click();
        QTRY_COMPARE(m_answers->pending(), 0);
        pressButton(settings, QDialogButtonBox::Ok);
        QVERIFY(!settings->isVisible());
        QVERIFY(isCustomID(idOf(window.currentProfile())));
        QCOMPARE(window.currentProfile()->GetVideo()->GetWidth(), 640);
    }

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
