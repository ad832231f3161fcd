// The real main window in this process, over the real AV manager and the
// installed configuration (the "ultimate" product): media files, folders and
// drops become tasks with the right kind, length and names; the files that
// fail are named in one error box; a cancelled import keeps what it took;
// deleting and clearing keep the window's bookkeeping in step; the
// getting-started panel shows while the list is empty and passes its
// buttons and drops on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <memory>

#include "BlockedPath.h"
#include "CAppSettings.h"
#include "FatFuseMount.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LiftWidget.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "messageutils.h"
#include "mymainwindow.h"

Q_DECLARE_METATYPE(TaskItem*)

using ImportFixtures::answerFileDialog;
using ImportFixtures::copyMedia;
using ImportFixtures::FileDialogSeen;
using ImportFixtures::Media;
using ImportFixtures::writeText;

namespace {

struct TaskFacts {
    QString name;
    int kind;
    QString duration;
    QString destination;
};

bool operator==(const TaskFacts& a, const TaskFacts& b) {
    return a.name == b.name && a.kind == b.kind && a.duration == b.duration &&
           a.destination == b.destination;
}

// Delivers a drop of data to target as a drag would: the drag enters
// first, which Qt requires before it hands a drop on. Answers whether the
// drop was accepted.
bool dropOn(QWidget* target, QMimeData* data) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

namespace QTest {
template <>
char* toString(const TaskFacts& facts) {
    return qstrdup(QStringLiteral("{%1, kind %2, %3, %4}")
                       .arg(facts.name)
                       .arg(facts.kind)
                       .arg(facts.duration, facts.destination)
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

class MainWindowImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void gettingStartedPageWhileEmpty();
    void importOfSeveralFormats();
    void failuresAreNamedExactly();
    void picturesDroppedAreNamed();
    void sameFileNamedTwiceGivesTwoTasks();
    void folderScanAnsweredYesAndNo();
    void folderScanTakesSuffixesTheListHolds();
    void folderWithoutMediaSaysSo();
    void cameraAudioFolderLeftOut();
    void dropsOfFilesAndFolders();
    void dropOnTheGettingStartedPanel();
    void panelButtonsAndDropsWithoutFiles();
    void addFileDialog();
    void mkvChaptersBecomeUncheckedTasksBelowTheirFile();
    void cancelKeepsWhatWasTaken();
    void deleteAndClearKeepBookkeeping();
    void convertButtonFollowsCheckedTasks();
    void requestDuringAnImportWaitsItsTurn();
    void aPipeAmongTheFilesIsRefusedAtOnce();
    void aSourceThatNeverAnswersIsLeftBehindOnCancel();
    void aSourceOnAMountThatStoppedAnsweringIsLeftBehindOnCancel();
    void spaceOnTheListPlaysOnlyWithAPreview();
    void shutDownWithTasksInTheList();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QList<TaskFacts> tasks() const;
    QStringList taskNames() const;
    // At each tick of canceller, until it did: presses the import's Cancel,
    // as the user does, once waiting() answers true; *pressed tells whether
    // it did.
    void cancelImportOnce(QTimer& canceller, bool* pressed, const std::function<bool()>& waiting);
    int page() const {
        return m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))
            ->currentIndex();
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void MainWindowImportTest::cancelImportOnce(QTimer& canceller, bool* pressed,
                                            const std::function<bool()>& waiting) {
    connect(&canceller, &QTimer::timeout, this, [this, pressed, waiting] {
        auto* progress = m_window->findChild<QProgressDialog*>();
        auto* button = progress != nullptr ? progress->findChild<QPushButton*>() : nullptr;
        if (!*pressed && button != nullptr && button->isVisible() && waiting()) {
            *pressed = true;
            button->click();
        }
    });
}

QList<TaskFacts> MainWindowImportTest::tasks() const {
    QList<TaskFacts> out;
    for (int row = 0; row < view()->GetTaskCount(); ++row) {
        TaskItem* task = view()->GetTask(row);
        out.append({task->GetTaskName(), task->GetKind(), task->GetDurationText(),
                    task->GetTaskDstName()});
        // Both length texts start alike; the trim comes later.
        if (task->GetTrimmedLengthText() != task->GetDurationText()) {
            out.last().duration += QStringLiteral(" / ") + task->GetTrimmedLengthText();
        }
    }
    return out;
}

QStringList MainWindowImportTest::taskNames() const {
    QStringList names;
    for (const TaskFacts& facts : tasks()) {
        names.append(facts.name);
    }
    return names;
}

void MainWindowImportTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    qRegisterMetaType<TaskItem*>();
    QVERIFY2(copyMedia(Media::Mp4, path("probe/clip.mp4")), "ffmpeg could not make the media");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(g_appSettings.GetProductKind(), 4);
}

void MainWindowImportTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void MainWindowImportTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void MainWindowImportTest::gettingStartedPageWhileEmpty() {
    QCOMPARE(page(), 0);
    auto* panel = m_window->findChild<LiftWidget*>(QStringLiteral("wLiftWidget"));
    QVERIFY(panel != nullptr);
    QVERIFY(panel->isVisible());
    // The ultimate product: "1. Click [load disc] or [add file] to import".
    for (const char* shown : {"btnLoadDisc", "label12", "btnAddFile", "label14", "btnBrowse",
                              "btnConvertGuid", "frameTitle", "frameLine", "frameLeft"}) {
        QVERIFY2(panel->findChild<QWidget*>(QLatin1String(shown))->isVisible(), shown);
    }
    for (const char* hidden : {"label13", "btnAddFolder"}) {
        QVERIFY2(!panel->findChild<QWidget*>(QLatin1String(hidden))->isVisible(), hidden);
    }
    QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("label"))->text(),
             QStringLiteral("Getting Started"));
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("taskListActFrame"))->isHidden());
}

void MainWindowImportTest::importOfSeveralFormats() {
    QVERIFY(copyMedia(Media::Mp4, path("formats/clip.mp4")));
    QVERIFY(copyMedia(Media::Mkv, path("formats/long.mkv")));
    QVERIFY(copyMedia(Media::Avi, path("formats/still.avi")));
    QVERIFY(copyMedia(Media::Mp3, path("formats/tone.mp3")));
    QVERIFY(copyMedia(Media::Wav, path("formats/voice.wav")));
    const QStringList files = {path("formats/clip.mp4"), path("formats/long.mkv"),
                               path("formats/still.avi"), path("formats/tone.mp3"),
                               path("formats/voice.wav")};
    m_window->importTaskList(files);

    QVERIFY(m_boxes->seen().isEmpty());
    const QList<TaskFacts> expected = {
        {"clip.mp4", TaskItem::KIND_VIDEO_FILE, "00:00:02", "clip"},
        {"long.mkv", TaskItem::KIND_VIDEO_FILE, "00:01:05", "long"},
        {"still.avi", TaskItem::KIND_VIDEO_FILE, "00:00:01", "still"},
        {"tone.mp3", TaskItem::KIND_AUDIO_FILE, "00:00:03", "tone"},
        {"voice.wav", TaskItem::KIND_AUDIO_FILE, "00:00:04", "voice"},
    };
    QCOMPARE(tasks(), expected);

    // The window owns the tasks and knows their sources; the list shows,
    // with its buttons, and the last task is selected.
    QCOMPARE(m_window->taskItems().size(), 5);
    for (int row = 0; row < 5; ++row) {
        TaskItem* task = view()->GetTask(row);
        QVERIFY(m_window->taskItems().contains(task));
        QCOMPARE(m_window->itemSourcePaths().value(task), files[row]);
        QCOMPARE(task->GetTaskFullPath(), files[row]);
        QVERIFY(task->IsChecked());
    }
    QCOMPARE(page(), 1);
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("taskListActFrame"))->isHidden());
    QCOMPARE(view()->GetSelectedRow(), 4);
    QCOMPARE(m_window->selectedItem(), view()->GetTask(4));
    for (const char* enabled : {"deleteButton", "moveUPButton", "moveDownButton"}) {
        QVERIFY2(m_window->findChild<QWidget*>(QLatin1String(enabled))->isEnabled(), enabled);
    }
}

void MainWindowImportTest::failuresAreNamedExactly() {
    QVERIFY(copyMedia(Media::Mp4, path("mixed/good.mp4")));
    QVERIFY(writeText(path("mixed/broken.mp4"), QByteArray(4096, 'z')));
    QVERIFY(writeText(path("mixed/notes.txt"), "notes"));
    QVERIFY(copyMedia(Media::Drm, path("mixed/drm.mp4")));
    QVERIFY(copyMedia(Media::Avi, path("mixed/other.avi")));
    QVERIFY(copyMedia(Media::Mp4, path("mixed/clip.mp")));
    QVERIFY(copyMedia(Media::Mp4, path("mixed/noext")));
    QVERIFY(writeText(path("mixed/empty.avi"), QByteArray()));
    QVERIFY(writeText(path("mixed/VIDEO_TS.IFO"), "DVDVIDEO-VMG"));
    // An MP4 cut before its index.
    QFile whole(path("mixed/good.mp4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(writeText(path("mixed/truncated.mp4"), whole.read(whole.size() / 2)));
    m_boxes->observe([] { ImportFixtures::keepBoxScreen(QStringLiteral("import_failures")); });
    m_window->importTaskList({path("mixed/good.mp4"), path("mixed/broken.mp4"),
                              path("mixed/notes.txt"), path("mixed/drm.mp4"),
                              path("mixed/other.avi"), path("mixed/truncated.mp4"),
                              path("mixed/clip.mp"), path("mixed/empty.avi"),
                              path("mixed/missing.mkv"), path("mixed/VIDEO_TS.IFO"),
                              path("mixed/noext")});

    // The format list holds "mp" (in "*.mp4") and "*." (in every pattern):
    // the MP4 files named clip.mp and noext are imported as MP4 files.
    QCOMPARE(taskNames(), (QStringList{"good.mp4", "other.avi", "clip.mp", "noext"}));
    QCOMPARE(view()->GetTask(2)->GetDurationText(), QStringLiteral("00:00:02"));
    QCOMPARE(view()->GetTask(3)->GetTaskDstName(), QStringLiteral("noext"));
    QCOMPARE(m_window->itemSourcePaths().size(), 4);
    QCOMPARE(m_boxes->seen().size(), 1);
    const BoxAnswerer::Seen& box = m_boxes->seen().first();
    m_boxes->observe(nullptr);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The support error box: the title, then its two numbered lines (no
    // support address is configured: its link is empty).
    QCOMPARE(box.text, QStringLiteral("Import Error <br><br>1: Please contact <a "
                                      "href=\"mailto:\"></a> for help.<br>2: Please attach all "
                                      "files under the following folder in your email:<br> <a "
                                      "href=\"%1\">%2</a>. <br>")
                           .arg(dataFolderLink().target, dataFolderLink().shown));
    // One block per reason, the names in the order they failed. The
    // ultimate product points to the disc import.
    QCOMPARE(box.detailedText,
             QStringLiteral("The following 4 video(s) can not be read temporarily : \n"
                            "\"broken.mp4\"  ,  \"truncated.mp4\"  ,  \"empty.avi\"  ,  "
                            "\"missing.mkv\"\n \n"
                            "\nDRM protected files can not be loaded to the software. The "
                            "following 1 DRM file(s) can not be imported : \n\"drm.mp4\"\n \n"
                            "\nThe following 2 files can't be imported. Please choose ISO/IFO "
                            "option to add files.The mentioned video files:\n\n"
                            "notes.txt,  VIDEO_TS.IFO."));
}

// A picture is no video: dropped alone or among media files, the box names
// it with why, and the media files beside it are imported.
void MainWindowImportTest::picturesDroppedAreNamed() {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(QDir().mkpath(path("pictures")));
    QVERIFY(picture.save(path("pictures/photo.png")));
    QVERIFY(copyMedia(Media::Mp4, path("pictures/clip.mp4")));
    const QString expected = QStringLiteral(
        "\nThe following 1 files can't be imported. Please choose ISO/IFO option to add "
        "files.The mentioned video files:\n\nphoto.png.");
    const QList<QStringList> drops = {{path("pictures/photo.png")},
                                      {path("pictures/clip.mp4"), path("pictures/photo.png")}};
    for (const QStringList& paths : drops) {
        m_window->on_clearButton_clicked();
        m_boxes->clear();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : paths) {
            urls.append(QUrl::fromLocalFile(file));
        }
        data.setUrls(urls);
        QVERIFY(dropOn(view()->viewport(), &data));
        QTRY_COMPARE(m_boxes->seen().size(), 1);
        QCOMPARE(m_boxes->seen().first().detailedText, expected);
        QCOMPARE(taskNames(), paths.size() > 1 ? QStringList{"clip.mp4"} : QStringList());
    }
}

void MainWindowImportTest::sameFileNamedTwiceGivesTwoTasks() {
    QVERIFY(copyMedia(Media::Mp4, path("same/a.mp4")));
    QCOMPARE(symlink(path("same/a.mp4").toUtf8().constData(),
                     path("same/link.mp4").toUtf8().constData()),
             0);
    // Each name is a task of its own, with a destination of its own.
    m_window->importTaskList(
        {path("same/a.mp4"), path("same/../same/a.mp4"), path("same/link.mp4")});
    QCOMPARE(taskNames(), (QStringList{"a.mp4", "a.mp4", "link.mp4"}));
    QCOMPARE(view()->GetTask(0)->GetTaskDstName(), QStringLiteral("a"));
    QVERIFY(view()->GetTask(1)->GetTaskDstName() != QStringLiteral("a"));
    QCOMPARE(m_window->itemSourcePaths().size(), 3);

    // Asked again, it is one more task.
    m_window->importTaskList({path("same/a.mp4")});
    QCOMPARE(taskNames(), (QStringList{"a.mp4", "a.mp4", "link.mp4", "a.mp4"}));
    QVERIFY(m_boxes->seen().isEmpty());
}

void MainWindowImportTest::folderScanAnsweredYesAndNo() {
    QVERIFY(copyMedia(Media::Avi, path("tree/x.avi")));
    QVERIFY(copyMedia(Media::Avi, path("tree/sub/y.avi")));
    QVERIFY(copyMedia(Media::Mp3, path("tree/sub/deeper/z.mp3")));

    m_boxes->queue(QMessageBox::Yes);
    m_window->ImportDirSpecifiedFile(path("tree"));
    QCOMPARE(m_boxes->seen().size(), 1);
    const BoxAnswerer::Seen question = m_boxes->seen().first();
    QCOMPARE(question.text,
             QStringLiteral("There are subfolders detected in the importing folder. Do you want "
                            "to import files in subfolders as well? If no, only files under the "
                            "importing folder will be imported."));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons,
             (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
    QCOMPARE(taskNames(), (QStringList{"z.mp3", "y.avi", "x.avi"}));

    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_boxes->queue(QMessageBox::No);
    m_window->ImportDirSpecifiedFile(path("tree"));
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(taskNames(), QStringList{"x.avi"});

    // A folder without subfolders is not asked about.
    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_window->ImportDirSpecifiedFile(path("tree/sub/deeper"));
    QVERIFY(m_boxes->seen().isEmpty());
    QCOMPARE(taskNames(), QStringList{"z.mp3"});
}

// The scan takes a file whose suffix the format list holds anywhere, and a
// file without a suffix; the import then takes those the rule permits.
void MainWindowImportTest::folderScanTakesSuffixesTheListHolds() {
    QVERIFY(copyMedia(Media::Avi, path("held/a.avi")));
    QVERIFY(copyMedia(Media::Mp4, path("held/clip.mp")));
    QVERIFY(copyMedia(Media::Mp4, path("held/noext")));
    QVERIFY(writeText(path("held/notes.txt"), "notes"));
    m_window->ImportDirSpecifiedFile(path("held"));
    QVERIFY(m_boxes->seen().isEmpty());
    QCOMPARE(taskNames(), (QStringList{"a.avi", "clip.mp", "noext"}));
}

void MainWindowImportTest::folderWithoutMediaSaysSo() {
    QVERIFY(writeText(path("nomedia/a.txt"), "text"));
    m_window->ImportDirSpecifiedFile(path("nomedia"));
    QCOMPARE(view()->GetTaskCount(), 0);
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().icon, QMessageBox::Warning);
    // The shipped configuration names no support address and no home
    // page: the box asks nobody to be written to.
    QVERIFY(g_appSettings.GetEmailUrl().empty() && g_appSettings.GetHomePageURL().empty());
    QCOMPARE(m_boxes->seen().first().text,
             QStringLiteral("No file can be imported. It might because:<br><br>1. The folder is "
                            "empty.<br>2. File formats in the folder are not supported."));
    QCOMPARE(page(), 0);

    // A folder that is not there says the same.
    m_boxes->clear();
    m_window->ImportDirSpecifiedFile(path("no such folder"));
    QCOMPARE(m_boxes->seen().size(), 1);
}

void MainWindowImportTest::cameraAudioFolderLeftOut() {
    QVERIFY(copyMedia(Media::Mp4, path("card/CONTENTS/VIDEO/c1.mxf")));
    QVERIFY(copyMedia(Media::Mp4, path("card/CONTENTS/AUDIO/c1a1.mxf")));
    QVERIFY(copyMedia(Media::Mp4, path("card/contents/audio/c2.mxf")));
    m_boxes->queue(QMessageBox::Yes);
    m_window->ImportDirSpecifiedFile(path("card"));
    QCOMPARE(m_window->pendingImportFiles().size(), 3);
    // The lower-case folder is another folder.
    QCOMPARE(taskNames(), (QStringList{"c1.mxf", "c2.mxf"}));
}

void MainWindowImportTest::dropsOfFilesAndFolders() {
    QVERIFY(copyMedia(Media::Wav, path("drop/single.wav")));
    QVERIFY(copyMedia(Media::Avi, path("drop/flat/f1.avi")));
    QVERIFY(copyMedia(Media::Avi, path("drop/nested/n1.avi")));
    QVERIFY(copyMedia(Media::Mp3, path("drop/nested/inner/n2.mp3")));
    QVERIFY(copyMedia(Media::Avi, path("drop/later/l1.avi")));
    QVERIFY(copyMedia(Media::Mp3, path("drop/later/inner/l2.mp3")));

    // The question comes with the first folder that has subfolders; folders
    // before it were scanned flat, and its answer holds for the rest.
    m_boxes->queue(QMessageBox::Yes);
    m_window->ParseDropEventList({path("drop/flat"), path("drop/single.wav"), path("drop/nested"),
                                  path("drop/later"), path("drop/not there"), QString()});
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(taskNames(),
             (QStringList{"f1.avi", "single.wav", "n2.mp3", "n1.avi", "l2.mp3", "l1.avi"}));

    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_boxes->queue(QMessageBox::No);
    m_window->ParseDropEventList(
        {path("drop/single.wav"), path("drop/nested"), path("drop/later")});
    QCOMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(taskNames(), (QStringList{"single.wav", "n1.avi", "l1.avi"}));

    // Nothing to import: no question, no box, no task.
    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_window->ParseDropEventList({QString(), path("drop/not there")});
    m_window->ParseDropEventList({});
    QVERIFY(m_boxes->seen().isEmpty());
    QCOMPARE(view()->GetTaskCount(), 0);
}

void MainWindowImportTest::dropOnTheGettingStartedPanel() {
    QVERIFY(copyMedia(Media::Mp4, path("paneldrop/one.mp4")));
    QVERIFY(copyMedia(Media::Mp3, path("paneldrop/two.mp3")));
    QVERIFY(copyMedia(Media::Wav, path("paneldrop/folder/three.wav")));
    auto* panel = m_window->findChild<LiftWidget*>(QStringLiteral("wLiftWidget"));
    QCOMPARE(page(), 0);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("paneldrop/two.mp3")),
                  QUrl(QStringLiteral("https://example.org/movie.mp4")),
                  QUrl::fromLocalFile(path("paneldrop/folder")),
                  QUrl::fromLocalFile(path("paneldrop/one.mp4"))});
    QVERIFY(dropOn(panel, &data));
    QCOMPARE(taskNames(), (QStringList{"two.mp3", "three.wav", "one.mp4"}));
    QCOMPARE(page(), 1);

    // The same road from the task list itself.
    QMimeData more;
    more.setUrls({QUrl::fromLocalFile(path("paneldrop/one.mp4"))});
    QVERIFY(dropOn(view()->viewport(), &more));
    QCOMPARE(taskNames(), (QStringList{"two.mp3", "three.wav", "one.mp4", "one.mp4"}));
    QVERIFY(m_boxes->seen().isEmpty());
}

void MainWindowImportTest::panelButtonsAndDropsWithoutFiles() {
    LiftWidget panel;
    QSignalSpy files(&panel, &LiftWidget::sigAddFiles);
    QSignalSpy folder(&panel, &LiftWidget::sigAddFolder);
    QSignalSpy browse(&panel, &LiftWidget::sigBrowsebtnClick);
    QSignalSpy disc(&panel, &LiftWidget::sigCallDiscMenu);
    QSignalSpy dropped(&panel, &LiftWidget::dragTaskList);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    panel.findChild<QToolButton*>(QStringLiteral("btnAddFile"))->click();
    panel.findChild<QToolButton*>(QStringLiteral("btnAddFolder"))->click();
    panel.findChild<QToolButton*>(QStringLiteral("btnBrowse"))->click();
    auto* discButton = panel.findChild<QToolButton*>(QStringLiteral("btnLoadDisc"));
    discButton->click();
    QCOMPARE(files.size(), 1);
    QCOMPARE(folder.size(), 1);
    QCOMPARE(browse.size(), 1);
    QCOMPARE(disc.size(), 1);
    QCOMPARE(disc.first().first().toPoint(),
             discButton->mapToGlobal(QPoint(5, discButton->height())));

    // Text and web addresses name no file: accepted, nothing passed on.
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QVERIFY(dropOn(&panel, &text));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.mp4"))});
    QVERIFY(dropOn(&panel, &web));
    QVERIFY(dropped.isEmpty());

    QMimeData local;
    local.setUrls({QUrl::fromLocalFile("/tmp/b.mp4"), QUrl::fromLocalFile("/tmp/a.mp4")});
    QVERIFY(dropOn(&panel, &local));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().toStringList(), (QStringList{"/tmp/b.mp4", "/tmp/a.mp4"}));
}

void MainWindowImportTest::addFileDialog() {
    QVERIFY(copyMedia(Media::Mp4, path("dialog/pick.mp4")));
    const FileDialogSeen seen = answerFileDialog(path("dialog/pick.mp4"), [this] {
        QMetaObject::invokeMethod(
            m_window->findChild<QToolButton*>(QStringLiteral("addVideoButton")), "click");
    });
    const QString title = seen.title;
    const QStringList filters = seen.filters;
    QCOMPARE(title, QStringLiteral("Open"));
    QCOMPARE(filters.size(), 1);
    QVERIFY(filters.first().contains(QStringLiteral("*.mp4")));
    QCOMPARE(taskNames(), QStringList{"pick.mp4"});
}

void MainWindowImportTest::mkvChaptersBecomeUncheckedTasksBelowTheirFile() {
    QVERIFY(copyMedia(Media::ChapteredMkv, path("chapters/film.mkv")));
    answerFileDialog(path("chapters/film.mkv"), [this] {
        QMetaObject::invokeMethod(
            m_window->findChild<QToolButton*>(QStringLiteral("addVideoButton")), "click");
    });
    QCOMPARE(taskNames(), QStringList{"film.mkv"});
    QVERIFY(m_boxes->seen().isEmpty());
    TaskItem* film = view()->GetTask(0);
    QVERIFY(film->IsChecked());
    const struct {
        const char* name;
        const char* destination;
        const char* length;
        int trimStart;
        int trimEnd;
    } chapters[] = {
        // Cut before its tag, the name keeps the blank before it.
        {"Intro [EN]", "film_Intro ", "00:00:20", 0, 20000},
        {"Middle", "film_Middle", "00:00:25", 20000, 45000},
        {"End", "film_End", "00:00:19", 45500, 65000},
    };
    QCOMPARE(film->ChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TaskItem* chapter = film->Child(i);
        QCOMPARE(chapter->GetTaskName(), QString::fromUtf8(chapters[i].name));
        QCOMPARE(chapter->GetTaskDstName(), QString::fromUtf8(chapters[i].destination));
        QCOMPARE(chapter->GetDurationText(), QString::fromUtf8(chapters[i].length));
        QCOMPARE(chapter->GetTrimStart(), chapters[i].trimStart);
        QCOMPARE(chapter->GetTrimEnd(), chapters[i].trimEnd);
        QVERIFY(!chapter->IsChecked());
        QCOMPARE(chapter->GetKind(), int(TaskItem::KIND_VIDEO_FILE));
    }
    // A chapter selected in the list shows the file's streams.
    view()->SelectTask(film->Child(1));
    QCOMPARE(m_window->shouldSelectItem(), film->Child(1));
    QVERIFY(m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"))->count() > 0);
}

// A cancel part-way keeps the tasks taken until then, in the list's order,
// and takes nothing after it. The cancel is pressed the moment a given
// number of tasks has joined the list, so what is judged is what the import
// had taken when the cancel came, however fast the machine reads.
void MainWindowImportTest::cancelKeepsWhatWasTaken() {
    QStringList files;
    for (int i = 0; i < 40; ++i) {
        const QString file = path(QStringLiteral("many/file%1.mp4").arg(i, 2, 10, QChar('0')));
        QVERIFY(copyMedia(Media::Mp4, file));
        files.append(file);
    }
    const int cancelAt = 3;
    int takenAtCancel = -1;
    struct {
        bool visible = false;
        Qt::WindowModality modality = Qt::NonModal;
        int maximum = -1;
        QString label;
    } progressAtCancel;
    const QMetaObject::Connection watch = connect(
        view()->model(), &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex& parent) {
            const int taken = view()->GetTaskCount();
            if (parent.isValid() || takenAtCancel >= 0 || taken < cancelAt) {
                return;
            }
            takenAtCancel = taken;
            auto* progress = m_window->findChild<QProgressDialog*>();
            if (progress != nullptr) {
                progressAtCancel = {progress->isVisible(), progress->windowModality(),
                                    progress->maximum(), progress->labelText()};
                progress->cancel();
            }
        });
    m_window->importTaskList(files);
    disconnect(watch);

    QCOMPARE(takenAtCancel, cancelAt);
    QVERIFY2(progressAtCancel.visible, "no progress window showed the import to cancel it");
    QCOMPARE(progressAtCancel.modality, Qt::WindowModal);
    QCOMPARE(progressAtCancel.maximum, 40);
    QCOMPARE(progressAtCancel.label, QStringLiteral("Loading files..."));
    // What was taken is the beginning of the list, in its order.
    QCOMPARE(view()->GetTaskCount(), takenAtCancel);
    for (int row = 0; row < takenAtCancel; ++row) {
        QCOMPARE(view()->GetTask(row)->GetTaskFullPath(), files[row]);
    }
    QCOMPARE(m_window->taskItems().size(), takenAtCancel);
    QVERIFY(m_boxes->seen().isEmpty());
    QVERIFY(m_window->findChild<QProgressDialog*>() == nullptr);
}

void MainWindowImportTest::deleteAndClearKeepBookkeeping() {
    QVERIFY(copyMedia(Media::Mp4, path("del/a.mp4")));
    QVERIFY(copyMedia(Media::Avi, path("del/b.avi")));
    QVERIFY(copyMedia(Media::Wav, path("del/c.wav")));
    m_window->importTaskList({path("del/a.mp4"), path("del/b.avi"), path("del/c.wav")});
    QCOMPARE(view()->GetSelectedRow(), 2);
    TaskItem* last = view()->GetTask(2);

    QSignalSpy announced(m_window.get(), &MyMainWindow::sendDeleteTaskItem);
    m_window->on_deleteButton_clicked();
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().value<TaskItem*>(), last);
    QCOMPARE(taskNames(), (QStringList{"a.mp4", "b.avi"}));
    QCOMPARE(m_window->taskItems().size(), 2);
    QCOMPARE(m_window->itemSourcePaths().size(), 2);
    QVERIFY(!m_window->itemSourcePaths().values().contains(path("del/c.wav")));
    // Deleting the last row selects the first.
    QCOMPARE(view()->GetSelectedRow(), 0);
    QCOMPARE(m_window->selectedItem(), view()->GetTask(0));

    m_window->on_deleteButton_clicked();
    QCOMPARE(taskNames(), QStringList{"b.avi"});
    m_window->on_deleteButton_clicked();
    QCOMPARE(view()->GetTaskCount(), 0);
    QCOMPARE(page(), 0);
    QVERIFY(m_window->taskItems().isEmpty());
    QVERIFY(m_window->itemSourcePaths().isEmpty());
    QCOMPARE(m_window->selectedItem(), nullptr);
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(m_window->findChild<QWidget*>(QStringLiteral("taskListActFrame"))->isHidden());

    // Clearing, with tasks or without, ends on the getting-started page.
    m_window->importTaskList({path("del/a.mp4"), path("del/b.avi")});
    QCOMPARE(page(), 1);
    announced.clear();
    m_window->on_clearButton_clicked();
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->taskItems().isEmpty());
    QCOMPARE(page(), 0);
    QVERIFY(!announced.isEmpty());
    QCOMPARE(announced.first().first().value<TaskItem*>(), nullptr);
    m_window->on_clearButton_clicked();
    QCOMPARE(page(), 0);
}

void MainWindowImportTest::convertButtonFollowsCheckedTasks() {
    auto* convert = m_window->findChild<QWidget*>(QStringLiteral("converterButton"));
    QVERIFY(!convert->isEnabled());
    QVERIFY(copyMedia(Media::Mp4, path("convert/a.mp4")));
    QVERIFY(copyMedia(Media::Mp3, path("convert/b.mp3")));
    m_window->importTaskList({path("convert/a.mp4"), path("convert/b.mp3")});
    QVERIFY(convert->isEnabled());
    QCOMPARE(m_window->collectTaskItems(false).size(), 2);

    m_window->on_checkAllBox_click(false);
    m_window->on_invokedUpdateUIControl();
    QVERIFY(m_window->collectTaskItems(false).isEmpty());
    QCOMPARE(m_window->collectTaskItems(true).size(), 2);
    QVERIFY(!convert->isEnabled());

    view()->GetTask(1)->SetChecked(true);
    m_window->on_invokedUpdateUIControl();
    QCOMPARE(m_window->collectTaskItems(false), QList<TaskItem*>{view()->GetTask(1)});
    QVERIFY(convert->isEnabled());

    m_window->on_clearButton_clicked();
    QVERIFY(!convert->isEnabled());
}

void MainWindowImportTest::requestDuringAnImportWaitsItsTurn() {
    QStringList first;
    for (int i = 0; i < 6; ++i) {
        first.append(path(QStringLiteral("turns/first%1.mp4").arg(i)));
        QVERIFY(copyMedia(Media::Mp4, first.last()));
    }
    const QString second = path("turns/second.wav");
    QVERIFY(copyMedia(Media::Wav, second));
    bool asked = false;
    QTimer intruder;
    connect(&intruder, &QTimer::timeout, this, [&] {
        auto* progress = m_window->findChild<QProgressDialog*>();
        if (!asked && progress != nullptr && progress->isVisible()) {
            asked = true;
            // Returns at once; the files come after the running import's.
            m_window->importTaskList({second});
            QCOMPARE(m_window->findChildren<QProgressDialog*>().size(), 1);
        }
    });
    intruder.start(0);
    m_window->importTaskList(first);
    intruder.stop();
    QVERIFY(asked);
    QCOMPARE(taskNames(), (QStringList{"first0.mp4", "first1.mp4", "first2.mp4", "first3.mp4",
                                       "first4.mp4", "first5.mp4", "second.wav"}));
}

// A named pipe given as a media file (mkfifo clip.mp4) is refused before
// anything opens it, which would wait for a writer for ever: the import
// ends, naming it among the files that cannot be read, and the real file
// after it becomes a task. A limit stands in for the writer that never
// comes: should the import still wait when it is reached, the test writes
// into the pipe so that the import can end, and fails.
void MainWindowImportTest::aPipeAmongTheFilesIsRefusedAtOnce() {
    QVERIFY(QDir().mkpath(path("pipes")));
    const QByteArray pipe = QFile::encodeName(path("pipes/clip.mp4"));
    QVERIFY2(::mkfifo(pipe.constData(), 0600) == 0, std::strerror(errno));
    QVERIFY(copyMedia(Media::Mp4, path("pipes/real.mp4")));
    bool writtenInto = false;
    // Past the limit, each open of the pipe that waits is given a writer
    // that goes at once: its end of file lets the open return.
    QTimer writer;
    connect(&writer, &QTimer::timeout, this, [&] {
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            writtenInto = true;
            ::close(fd);
        }
    });
    QTimer::singleShot(30000, &writer, [&writer] { writer.start(20); });
    m_window->importTaskList({path("pipes/clip.mp4"), path("pipes/real.mp4")});
    writer.stop();
    QVERIFY2(!writtenInto, "the import waited on the pipe until the test wrote into it");
    QCOMPARE(taskNames(), QStringList{"real.mp4"});
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY2(m_boxes->seen().first().detailedText.contains(QStringLiteral("\"clip.mp4\"")),
             qUtf8Printable(m_boxes->seen().first().detailedText));
}

// A source whose file system never answers (every call on it waits, as on a
// network share gone): the import waits for it under its progress window
// until the user cancels, and then ends at once, leaving the read to finish
// on its own; a real file added next becomes a task without waiting for it.
// A limit releases the source should the import still wait, and the test
// fails.
void MainWindowImportTest::aSourceThatNeverAnswersIsLeftBehindOnCancel() {
    QVERIFY(QDir().mkpath(path("gone")));
    QVERIFY(copyMedia(Media::Mp4, path("gone/clip.mp4")));
    QVERIFY(copyMedia(Media::Mp4, path("answers/next.mp4")));
    const QByteArray blocked = QFile::encodeName(path("gone"));
    const QByteArray calls = QFile::encodeName(path("gone-calls.txt"));
    tarvo_test_block_path(blocked.constData(), calls.constData());
    bool cancelled = false;
    QTimer canceller;
    // Once the read of the source waits, as the user presses Cancel.
    cancelImportOnce(canceller, &cancelled,
                     [&] { return QFileInfo::exists(QFile::decodeName(calls)); });
    canceller.start(10);
    bool released = false;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [&] {
        released = true;
        tarvo_test_release();
    });
    limit.start(30000);
    m_window->importTaskList({path("gone/clip.mp4")});
    canceller.stop();
    const bool waitedAfterCancel = released;
    m_window->importTaskList({path("answers/next.mp4")});
    limit.stop();
    tarvo_test_release();
    QVERIFY2(cancelled, "the read of the source never started to wait");
    QFile waited(QFile::decodeName(calls));
    QVERIFY(waited.open(QIODevice::ReadOnly));
    const QByteArray waitedCalls = waited.readAll();
    QVERIFY2(!waitedAfterCancel,
             "the cancelled import waited on the source until it answered; calls that waited:\n" +
                 waitedCalls);
    QVERIFY2(!released, "the next import waited on the cancelled one's source");
    QCOMPARE(taskNames(), QStringList{"next.mp4"});
    QVERIFY(m_boxes->seen().isEmpty());
}

// The same on a real mount that stopped answering (FAT through FUSE, its
// daemon stopped) after a file on it became a task: the window's look at
// whether that task's source is still there waits in the kernel, and so
// does the read of a second file on the mount. The window goes on: the
// user's Cancel ends that import at once, a file elsewhere imported next
// becomes a task, and the list clears. Should the window wait on the
// mount, a limit releases it and the test fails.
void MainWindowImportTest::aSourceOnAMountThatStoppedAnsweringIsLeftBehindOnCancel() {
    TestSupport::FatFuseMount fat;
    if (!fat.unavailable().empty()) {
        QSKIP(fat.unavailable().c_str());
    }
    const QString mount = QString::fromStdString(fat.folder());
    QVERIFY(copyMedia(Media::Mp4, mount + QStringLiteral("/first.mp4")));
    QVERIFY(copyMedia(Media::Mp4, mount + QStringLiteral("/second.mp4")));
    QVERIFY(copyMedia(Media::Mp4, path("answering/next.mp4")));
    m_window->importTaskList({mount + QStringLiteral("/first.mp4")});
    QCOMPARE(taskNames(), QStringList{"first.mp4"});
    fat.stopAnswering();
    // The look at the first task's source waits on the mount.
    const bool looked =
        QTest::qWaitFor([] { return TestSupport::fuseWaiters(::getpid()) > 0; }, 30000);
    bool cancelled = false;
    QTimer canceller;
    // Once the read of the second file waits too, as the user presses Cancel.
    cancelImportOnce(canceller, &cancelled,
                     [] { return TestSupport::fuseWaiters(::getpid()) > 1; });
    QStringList listed;
    bool waited = false;
    {
        TestSupport::ReleaseAfter limit(fat, 60);
        canceller.start(10);
        m_window->importTaskList({mount + QStringLiteral("/second.mp4")});
        canceller.stop();
        m_window->importTaskList({path("answering/next.mp4")});
        listed = taskNames();
        m_window->on_clearButton_clicked();
        waited = limit.fired();
    }
    fat.release();
    QVERIFY2(!waited, "the window waited on the mount that stopped answering");
    QVERIFY2(looked, "nothing looked at the source on the mount");
    QVERIFY2(cancelled, "the read of the second source never waited on the mount");
    QCOMPARE(listed, (QStringList{"first.mp4", "next.mp4"}));
    QCOMPARE(taskNames(), QStringList());
    QVERIFY(m_boxes->seen().isEmpty());
}

void MainWindowImportTest::spaceOnTheListPlaysOnlyWithAPreview() {
    QVERIFY(copyMedia(Media::Mp4, path("space/a.mp4")));
    m_window->importTaskList({path("space/a.mp4")});
    auto* play = m_window->findChild<QWidget*>(QStringLiteral("playerFrame"))
                     ->findChild<QWidget*>(QStringLiteral("playButton"));
    QVERIFY(play != nullptr);
    QSignalSpy requests(m_window.get(), &MyMainWindow::sendPlayQuestSignal);

    play->setEnabled(false);
    QTest::keyClick(view(), Qt::Key_Space);
    QCOMPARE(requests.size(), 0);

    play->setEnabled(true);
    QTest::keyClick(view(), Qt::Key_Space);
    QCOMPARE(requests.size(), 1);
    play->setEnabled(false);
}

void MainWindowImportTest::shutDownWithTasksInTheList() {
    // The window's own list owns the tasks: the shut-down deletes each once
    // and releases their importers before the AV manager goes. A window
    // made afterwards starts afresh, with a profile descriptor of its own.
    QVERIFY(copyMedia(Media::Mp4, path("end/a.mp4")));
    QVERIFY(copyMedia(Media::Mp3, path("end/b.mp3")));
    m_window->importTaskList({path("end/a.mp4"), path("end/b.mp3")});
    QCOMPARE(view()->GetTaskCount(), 2);
    m_window.reset();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QCOMPARE(page(), 0);
    m_window->importTaskList({path("end/b.mp3")});
    QCOMPARE(taskNames(), QStringList{"b.mp3"});
}

IMPORT_TEST(MainWindowImportTest)
#include "MainWindowImportTest.moc"
