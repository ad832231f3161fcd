// The video editor and its task in the real main window, over the real
// player, AV manager and subtitle painter, driven with the mouse and keys:
// - a task shorter than a second reads 00:00:00 in the task list and in the
//   editor's time, each part of a length cut towards zero;
// - the editor closes when the file of the task it edits vanishes (not when
//   another task's does);
// - the Audio Editor page: Remove and Fade exclude each other with a
//   message, Browse takes a sound file from the file dialog;
// - the Subtitle page: Browse takes a subtitle file, which the output
//   preview shows while the box is checked; OK hands both to the task;
// - a task without pictures (an MP3) shows none in either preview, also
//   after a video task was edited, and after that task left the list.
// The editor is opened with the Edit button.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "AVBased/player.h"
#include "CAppSettings.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "NothingWrong.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

const QString kConflict = QStringLiteral(
    "Audio Remove and Audio Fade can not be applied simultaneously, please cancel either.");

// Where a person clicks to tick a checkable group box.
QPoint groupBoxTick(QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox;
    if (!box->title().isEmpty()) {
        option.subControls |= QStyle::SC_GroupBoxLabel;
    }
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    return box->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box)
        .center();
}

// The output preview's pixels that are subtitle white (the clip under them
// is a flat blue grey).
int whitePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220 ? 1 : 0;
        }
    }
    return count;
}

// The editor plays by itself this long after it opens.
constexpr int kAutoPlayMs = 1000;

// The one colour of every pixel of image (as "#rrggbb"), kNotPlain when it
// shows more than one: a picture, or a part of one.
const QString kNotPlain = QStringLiteral("more than one colour");
QString plainColour(const QImage& image) {
    if (image.isNull()) {
        return kNotPlain;
    }
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return kNotPlain;
            }
        }
    }
    return QColor(first).name();
}

}  // namespace

class EditorTaskTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shortTaskReadsNoWholeSecond();
    void editorClosesWhenItsSourceVanishes_data();
    void editorClosesWhenItsSourceVanishes();
    void audioRemoveAndFadeExcludeEachOther();
    void browsedSoundAndSubtitleReachTheTask();
    void anAudioTaskShowsNoPictureOfAnotherTask();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    // What the task list shows in row's column.
    QString shown(int row, int column) const {
        QAbstractItemModel* model = view()->model();
        return model->data(model->index(row, column)).toString();
    }
    // Imports copies of the clip named as names and waits for their rows;
    // "" when they came, else what went wrong.
    [[nodiscard]] QString importCopies(const QString& clip, const QStringList& names);
    // Selects row and presses the Edit button; "" when the editor showed,
    // else what went wrong.
    [[nodiscard]] QString editRow(int row);
    // The editor open on row plays, is stopped with its Stop button and,
    // once the play its opening sets off is past and it is still stopped,
    // both previews are grabbed (original, output); "" when all went so,
    // else what went wrong.
    [[nodiscard]] QString stoppedPreviews(int row, QImage* original, QImage* output);
    // Clicks the editor's tab of page; false when another page shows.
    [[nodiscard]] bool showPage(int page);
    // Ticks or unticks a checkable group box as a person does.
    static void tick(QGroupBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, groupBoxTick(box));
    }
    // Clicks a button, radio button or check box as a person does.
    static void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_clip;
};

void EditorTaskTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_clip = path("gradient.mp4");
    QVERIFY2(EditorFixtures::makeGradientClip(m_clip), "ffmpeg could not make the clip");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(editor() != nullptr);
}

void EditorTaskTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void EditorTaskTest::cleanup() {
    if (editor()->isVisible()) {
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

QString EditorTaskTest::importCopies(const QString& clip, const QStringList& names) {
    QStringList copies;
    for (const QString& name : names) {
        const QString copy = path(QStringLiteral("src/%1").arg(name));
        if (!ImportFixtures::copyTo(clip, copy)) {
            return QStringLiteral("could not copy ") + clip;
        }
        copies << copy;
    }
    const int before = view()->GetTaskCount();
    m_window->importTaskList(copies);
    const int expected = before + int(names.size());
    if (!QTest::qWaitFor([&] { return view()->GetTaskCount() == expected; }, 30000)) {
        return QStringLiteral("%1 rows waited for, %2 in the list after 30 s: ")
                   .arg(expected)
                   .arg(view()->GetTaskCount()) +
               m_boxes->texts();
    }
    return QString();
}

QString EditorTaskTest::editRow(int row) {
    return EditorFixtures::editRow(*m_window, row);
}

QString EditorTaskTest::stoppedPreviews(int row, QImage* original, QImage* output) {
    const QString opened = editRow(row);
    if (!opened.isEmpty()) {
        return opened;
    }
    // Started after the opening set off its own play, and longer: when this
    // one times out, that play is past.
    QTimer playPast;
    playPast.setSingleShot(true);
    playPast.setTimerType(Qt::PreciseTimer);
    playPast.start(2 * kAutoPlayMs);
    AVBased::IPlayer* player = editor()->GetPlayer();
    if (!QTest::qWaitFor([&] { return player->GetState() == AVBased::PLAYER_PLAYING; }, 10000)) {
        return QStringLiteral("row %1 did not play").arg(row);
    }
    QTest::mouseClick(editor()->form()->stopButton, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return player->GetState() == AVBased::PLAYER_STOPPED; }, 10000)) {
        return QStringLiteral("row %1 did not stop").arg(row);
    }
    // Stopped it stays: no play of this opening or of an earlier one comes
    // after the Stop.
    if (!QTest::qWaitFor([&] { return !playPast.isActive(); }, 20000)) {
        return QStringLiteral("the test's timer did not run");
    }
    QCoreApplication::processEvents();
    if (player->GetState() != AVBased::PLAYER_STOPPED) {
        return QStringLiteral("row %1 played again after its Stop (state %2)")
            .arg(row)
            .arg(player->GetState());
    }
    *original = editor()->GetPlayerView()->grab().toImage();
    *output = editor()->GetOutputFrame()->grab().toImage();
    return QString();
}

bool EditorTaskTest::showPage(int page) {
    QTabBar* tabs = editor()->form()->tabWidget->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
    return editor()->form()->tabWidget->currentIndex() == page;
}

// A clip of 0.98 s (49 pictures at 50 a second): the list's duration and
// trimmed length read 00:00:00, the editor's time reads 00:00:00 as the
// task's length when it opens, while it plays and after it stopped at the
// end; a trim to half a second keeps the list at 00:00:00.
void EditorTaskTest::shortTaskReadsNoWholeSecond() {
    const QString clip = path("short.mp4");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=50",
                                       "-frames:v", "49", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                       clip}));
    VERIFY_NOTHING_WRONG(importCopies(clip, {QStringLiteral("short.mp4")}));
    TaskItem* task = view()->GetTask(0);
    QVERIFY2(task->GetDuration() > 0.9 && task->GetDuration() < 1.0,
             qPrintable(QString::number(task->GetDuration())));
    QCOMPARE(shown(0, TaskItem::COLUMN_DURATION), QStringLiteral("00:00:00"));
    QCOMPARE(shown(0, TaskItem::COLUMN_TRIMMED_LENGTH), QStringLiteral("00:00:00"));

    VERIFY_NOTHING_WRONG(editRow(0));
    QLabel* time = editor()->form()->playTimeLabel;
    QVERIFY2(time->text().endsWith(QStringLiteral("/00:00:00")), qPrintable(time->text()));
    // It plays a second after it opened, reaches the end and stops.
    QTRY_COMPARE_WITH_TIMEOUT(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(editor()->GetPlayer()->GetState() != AVBased::PLAYER_PLAYING, 20000);
    QCOMPARE(time->text(), QStringLiteral("00:00:00/00:00:00"));

    // Half a second kept.
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->trimEndLineEdit->setText(QStringLiteral("00:00:00:500"));
    QTest::keyClick(ui->trimEndLineEdit, Qt::Key_Return);
    editor()->form()->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    QVERIFY2(std::abs(task->GetTrimEnd() - 500) <= 1,
             qPrintable(QString::number(task->GetTrimEnd())));
    QCOMPARE(shown(0, TaskItem::COLUMN_TRIMMED_LENGTH), QStringLiteral("00:00:00"));
}

// Two tasks, the editor open on one of them; one file is deleted. The
// editor closes when its own task's file went, and stays open on its task
// when the other's went; either way only the vanished task leaves the list.
void EditorTaskTest::editorClosesWhenItsSourceVanishes_data() {
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("deleted");
    QTest::newRow("its own file") << 1 << 1;
    QTest::newRow("the other file") << 1 << 0;
    QTest::newRow("its own file, the first row") << 0 << 0;
}

void EditorTaskTest::editorClosesWhenItsSourceVanishes() {
    QFETCH(int, edited);
    QFETCH(int, deleted);
    const QStringList names = {QStringLiteral("first.mp4"), QStringLiteral("second.mp4")};
    VERIFY_NOTHING_WRONG(importCopies(m_clip, names));
    VERIFY_NOTHING_WRONG(editRow(edited));
    QTRY_COMPARE_WITH_TIMEOUT(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING),
                              10000);
    const QString kept = names.at(1 - deleted);
    m_boxes->clear();

    QVERIFY(QFile::remove(path(QStringLiteral("src/%1").arg(names.at(deleted)))));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), kept);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 1, 10000);
    QCOMPARE(m_boxes->seen().first().text,
             QStringLiteral("The source file \"%1\" doesn't exist.").arg(names.at(deleted)));
    if (deleted == edited) {
        QTRY_VERIFY_WITH_TIMEOUT(!editor()->isVisible(), 10000);
        QVERIFY(editor()->GetCurrentTask() == nullptr);
        // The editor is ready for the task that is left.
        VERIFY_NOTHING_WRONG(editRow(0));
        QCOMPARE(editor()->GetCurrentTask(), view()->GetTask(0));
    } else {
        QTest::qWait(500);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->GetCurrentTask(), view()->GetTask(0));
        QCOMPARE(editor()->GetCurrentTask()->GetTaskName(), kept);
    }
}

// The Audio Editor page clicked through: with editing on, choosing Remove
// while Fade is on, or Fade while Remove is on, shows the message and takes
// the second choice back; the replacement file's field and Browse serve
// Replace only. OK hands the page's last state to the task; the next task
// opened shows its own choice, not the last one's.
void EditorTaskTest::audioRemoveAndFadeExcludeEachOther() {
    VERIFY_NOTHING_WRONG(importCopies(m_clip, {QStringLiteral("sound.mp4")}));
    VERIFY_NOTHING_WRONG(editRow(0));
    QVERIFY(showPage(MyVideoEditorDialogClass::PAGE_AUDIO));
    MyVideoEditorDialogClass* ui = editor()->form();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool message, replace, remove, fade;
    } const steps[] = {
        {"editing on", [&] { tick(ui->AudioEditorGroupBox); }, false, true, false, false},
        {"fade on", [&] { tick(ui->gBAudioFade); }, false, true, false, true},
        {"remove while fading", [&] { click(ui->rbtAudioRemove); }, true, true, false, true},
        {"fade off", [&] { tick(ui->gBAudioFade); }, false, true, false, false},
        {"remove", [&] { click(ui->rbtAudioRemove); }, false, false, true, false},
        {"fade while removing", [&] { tick(ui->gBAudioFade); }, true, false, true, false},
    };
    for (const Step& step : steps) {
        m_boxes->clear();
        step.act();
        if (step.message) {
            QTRY_COMPARE(m_boxes->seen().size(), 1);
            QCOMPARE(m_boxes->seen().first().text, kConflict);
            QCOMPARE(m_boxes->seen().first().icon, QMessageBox::Warning);
        } else {
            QTest::qWait(200);
            QVERIFY2(m_boxes->seen().isEmpty(), step.what);
        }
        QVERIFY2(ui->AudioEditorGroupBox->isChecked(), step.what);
        QVERIFY2(ui->rbtAudioReplace->isChecked() == step.replace, step.what);
        QVERIFY2(ui->rbtAudioRemove->isChecked() == step.remove, step.what);
        QVERIFY2(ui->gBAudioFade->isChecked() == step.fade, step.what);
        QVERIFY2(ui->audioReplaceBrowseButton->isEnabled() == step.replace, step.what);
        QVERIFY2(ui->audioReplaceLoopCheckBox->isEnabled() == step.replace, step.what);
    }
    ui->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    TaskItem* task = view()->GetTask(0);
    QVERIFY(task->IsAudioEditEnabled());
    QVERIFY(task->IsAudioRemove());
    QVERIFY(!task->IsAudioReplace());
    QVERIFY(!task->IsAudioFadeEnabled());

    // The next task, never edited, shows its own settings, not this one's.
    VERIFY_NOTHING_WRONG(importCopies(m_clip, {QStringLiteral("next.mp4")}));
    VERIFY_NOTHING_WRONG(editRow(1));
    QVERIFY(!ui->AudioEditorGroupBox->isChecked());
    QVERIFY(ui->rbtAudioReplace->isChecked());
    QVERIFY(!ui->rbtAudioRemove->isChecked());
    ui->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    QVERIFY(!view()->GetTask(1)->IsAudioRemove());
    QVERIFY(view()->GetTask(0)->IsAudioRemove());
}

// Browse on both pages, answered in the file dialog: a sound file for
// Replace (the dialog opens in the music folder with the sound files'
// filter), a subtitle file once its box is ticked (the documents folder,
// the subtitle filter). The output preview shows the subtitle only while
// the box is ticked. OK hands the files to the task.
void EditorTaskTest::browsedSoundAndSubtitleReachTheTask() {
    const QString clip = path("plain.mp4");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i", "color=c=0x406080:s=320x240:r=10:d=60",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    QVERIFY(QDir().mkpath(path("files")));
    // A home with the user's folders (the private home has none).
    QVERIFY(QDir().mkpath(g_appSettings.GetUserMusicPath()));
    QVERIFY(QDir().mkpath(g_appSettings.GetUserDocumentsPath()));
    const QString sound = path("files/music.m4a");
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=660:duration=2", "-c:a", "aac", sound}));
    const QString subtitle = path("files/words.srt");
    QVERIFY(ImportFixtures::writeText(subtitle,
                                      "1\n00:00:00,000 --> 00:01:00,000\nWHITE WORDS HERE\n\n"));
    VERIFY_NOTHING_WRONG(importCopies(clip, {QStringLiteral("plain.mp4")}));
    VERIFY_NOTHING_WRONG(editRow(0));
    QTRY_COMPARE_WITH_TIMEOUT(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING),
                              10000);
    MyVideoEditorDialogClass* ui = editor()->form();

    QVERIFY(showPage(MyVideoEditorDialogClass::PAGE_AUDIO));
    tick(ui->AudioEditorGroupBox);
    const ImportFixtures::FileDialogSeen soundDialog = ImportFixtures::answerFileDialog(
        sound, [&] { QTest::mouseClick(ui->audioReplaceBrowseButton, Qt::LeftButton); });
    QCOMPARE(soundDialog.title, QStringLiteral("Open"));
    QCOMPARE(soundDialog.startFolder, QDir(g_appSettings.GetUserMusicPath()).absolutePath());
    const QString soundFilters = soundDialog.filters.join(QLatin1Char(' '));
    QVERIFY2(soundFilters.contains(QStringLiteral("*.m4a")) &&
                 soundFilters.contains(QStringLiteral("*.mkv")) &&
                 soundFilters.contains(QStringLiteral("*.flac")),
             qPrintable(soundFilters));
    QCOMPARE(ui->audioReplaceAudioPathLineEdit->text(), QDir::toNativeSeparators(sound));

    // The subtitle: its box ticked (its file row opens), then the file
    // browsed for; the output preview shows the words from then on, not
    // while the box is unticked.
    QVERIFY(showPage(MyVideoEditorDialogClass::PAGE_SUBTITLE));
    QVERIFY(!ui->cbSubTitle->isChecked());
    QVERIFY(!ui->btnBrowseSubtitleFiles->isEnabled());
    PlayerEditorOutputFrame* frame = editor()->GetOutputFrame();
    const auto white = [frame] { return whitePixels(frame->GetFrameImage()); };
    QTRY_VERIFY_WITH_TIMEOUT(!frame->GetFrameImage().isNull(), 10000);
    click(ui->cbSubTitle);
    QVERIFY(ui->cbSubTitle->isChecked());
    QVERIFY(ui->btnBrowseSubtitleFiles->isEnabled());
    QTest::qWait(500);
    QCOMPARE(white(), 0);
    const ImportFixtures::FileDialogSeen subtitleDialog = ImportFixtures::answerFileDialog(
        subtitle, [&] { QTest::mouseClick(ui->btnBrowseSubtitleFiles, Qt::LeftButton); });
    QCOMPARE(subtitleDialog.title, QStringLiteral("Open"));
    QCOMPARE(subtitleDialog.startFolder, QDir(g_appSettings.GetUserDocumentsPath()).absolutePath());
    QVERIFY2(subtitleDialog.filters.join(QLatin1Char(' ')).contains(QStringLiteral("*.srt")),
             qPrintable(subtitleDialog.filters.join(QLatin1Char(' '))));
    QCOMPARE(ui->lineEditSubTitlePath->text(), QDir::toNativeSeparators(subtitle));
    QTRY_VERIFY_WITH_TIMEOUT(white() > 30, 20000);
    click(ui->cbSubTitle);
    QVERIFY(!ui->cbSubTitle->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(white(), 0, 20000);
    click(ui->cbSubTitle);
    QTRY_VERIFY_WITH_TIMEOUT(white() > 30, 20000);
    ui->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    TaskItem* task = view()->GetTask(0);
    QVERIFY(task->IsAudioEditEnabled());
    QVERIFY(task->IsAudioReplace());
    QCOMPARE(QDir::fromNativeSeparators(task->GetAudioReplaceFile()), sound);
    QVERIFY(task->IsSubtitleEnabled());
    QCOMPARE(QDir::fromNativeSeparators(task->GetSubtitleFile()), subtitle);
}

// An MP3 task edited first shows the previews' empty state (each a plain
// colour); a video task edited next shows its pictures in both; the MP3
// task edited again shows the empty state once more, also after the video
// task was removed.
void EditorTaskTest::anAudioTaskShowsNoPictureOfAnotherTask() {
    const QString tone = path("tone.mp3");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=20", "-c:a",
                                       "libmp3lame", tone}));
    VERIFY_NOTHING_WRONG(importCopies(m_clip, {QStringLiteral("video.mp4")}));
    VERIFY_NOTHING_WRONG(importCopies(tone, {QStringLiteral("tone.mp3")}));
    QVERIFY(!view()->GetTask(1)->HasVideo());

    QImage emptyOriginal, emptyOutput;
    VERIFY_NOTHING_WRONG(stoppedPreviews(1, &emptyOriginal, &emptyOutput));
    QVERIFY(plainColour(emptyOriginal) != kNotPlain);
    QVERIFY(plainColour(emptyOutput) != kNotPlain);
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());

    VERIFY_NOTHING_WRONG(editRow(0));
    QTRY_VERIFY_WITH_TIMEOUT(!editor()->GetPlayerView()->GetFrameImage().isNull() &&
                                 !editor()->GetOutputFrame()->GetFrameImage().isNull(),
                             20000);
    editor()->form()->stopButton->click();
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());

    for (const bool removed : {false, true}) {
        const char* when = removed ? "after the video task left" : "after the video task";
        if (removed) {
            view()->SelectRow(0);
            m_window->shouldSelectItem();
            m_window->on_deleteButton_clicked();
            QTRY_COMPARE(view()->GetTaskCount(), 1);
        }
        QImage original, output;
        VERIFY_NOTHING_WRONG(stoppedPreviews(removed ? 0 : 1, &original, &output));
        ImportFixtures::keepScreen(removed ? QStringLiteral("editor_mp3_after_a_video_task_left")
                                           : QStringLiteral("editor_mp3_after_a_video_task"));
        QVERIFY2(plainColour(original) == plainColour(emptyOriginal),
                 qPrintable(QStringLiteral("the original preview %1: %2, not %3")
                                .arg(QLatin1String(when), plainColour(original),
                                     plainColour(emptyOriginal))));
        QVERIFY2(plainColour(output) == plainColour(emptyOutput),
                 qPrintable(
                     QStringLiteral("the output preview %1: %2, not %3")
                         .arg(QLatin1String(when), plainColour(output), plainColour(emptyOutput))));
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
}

IMPORT_TEST(EditorTaskTest)
#include "EditorTaskTest.moc"
