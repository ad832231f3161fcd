// The controls that follow the selected row, driven as a user drives them
// (rows clicked, the context menu, Delete): every button and action the window
// sets for a row of each kind, in an order that would show a state left
// over from the row before; "Open File Location" on every kind of row; the
// selection when the selected task's source vanishes; the edited row's bold
// after Cancel in the editor.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "RecordingFileManager.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "form/MyVideoEditorDialogClass.h"
#include "mymainwindow.h"

using ImportFixtures::answerFileDialog;

namespace {

// A source whose removal is noticed within a poll of the watcher.
constexpr int kVanishTimeoutMs = 10000;

// What the window shows for the selected row, by the names of the table
// that sets it; -1 where the row leaves a control as it finds it.
struct RowStates {
    int play = -1;
    int edit = -1;
    int split = -1;
    int fullCopy = -1;
    int fullCopyAction = -1;
    int streamsShown = -1;
    int streamsEnabled = -1;
    int propertiesShown = -1;
    int propertiesEnabled = -1;
    int moveDelete = -1;
    int rename = -1;
    int checkAll = -1;
    int viewSubchapters = -1;
    int checkSubchapters = -1;
    int openFileLocation = -1;
    int fileModeShown = -1;
};

// The rows of the table, as they are in this product (it takes files and
// discs, and chooses a file's streams in the file's properties).
RowStates fileRowStates() {
    RowStates row;
    row.edit = row.split = 1;
    row.fullCopy = 0;
    row.streamsShown = 1;
    row.streamsEnabled = 0;
    row.propertiesShown = row.propertiesEnabled = 1;
    row.moveDelete = row.rename = row.checkAll = row.openFileLocation = 1;
    row.viewSubchapters = row.checkSubchapters = 0;
    row.fileModeShown = 0;
    return row;
}

RowStates dvdRootStates() {
    RowStates row;
    row.play = row.edit = row.split = 0;
    row.fullCopy = row.fullCopyAction = 1;
    row.streamsShown = row.streamsEnabled = 1;
    row.propertiesShown = 0;
    row.moveDelete = row.checkAll = row.viewSubchapters = 1;
    // A disc root is not renamed (its own name is the disc's).
    row.rename = row.checkSubchapters = 0;
    row.openFileLocation = 1;
    row.fileModeShown = 0;
    return row;
}

RowStates dvdTitleStates() {
    RowStates row = dvdRootStates();
    row.edit = row.split = 1;
    row.play = -1;  // the preview pane's once it has opened the title
    row.moveDelete = 0;
    row.rename = row.checkSubchapters = 1;
    return row;
}

RowStates blurayRootStates() {
    RowStates row;
    row.play = row.edit = row.split = 0;
    row.fullCopy = 1;
    row.fullCopyAction = 0;
    row.streamsShown = 1;
    row.propertiesShown = 0;
    row.moveDelete = 1;
    row.rename = row.checkSubchapters = 0;
    row.viewSubchapters = 1;
    row.openFileLocation = 1;
    row.fileModeShown = 0;
    return row;
}

RowStates blurayTitleStates() {
    RowStates row;
    row.edit = row.split = row.fullCopy = 1;
    row.streamsEnabled = 1;
    row.propertiesShown = 0;
    row.moveDelete = 0;
    row.rename = row.checkAll = row.openFileLocation = 1;
    row.viewSubchapters = row.checkSubchapters = 1;
    row.fileModeShown = 0;
    return row;
}

}  // namespace

class SelectionStatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void vanishedSelectedSourceLeavesNothingSelected();
    void editorCancelDropsTheBoldRow();
    void everyKindOfRowSetsItsControls();
    void openFileLocationShowsTheDiscInItsFolder();
    // Last: the rows a mode switch remembers outlive the list's Clear.
    void fileModeRowsSetTheirControlsAndShowTheirFiles();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QWidget* widget(const char* name) const {
        return m_window->findChild<QWidget*>(QLatin1String(name));
    }
    QAction* action(const QString& text) const {
        for (QAction* candidate : m_window->findChildren<QAction*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }
    bool actionEnabled(const char* text) const {
        QAction* found = action(QLatin1String(text));
        return found != nullptr && found->isEnabled();
    }
    void click(TaskItem* item) {
        ImportFixtures::clickTask(view(), item);
        QTRY_COMPARE(m_window->selectedItem(), item);
    }
    void loadFolder(const QString& folder) {
        answerFileDialog(folder, [this] { m_window->LoadDiscFolder(); });
    }
    void loadFile(const QString& file) {
        answerFileDialog(file, [this] { m_window->LoadDiscFiles(); });
    }
    // The states the window shows now, as the table names them; "" when
    // they are expected, else each difference.
    QString differences(const RowStates& expected) const;
    // The entry text of the row's context menu (the row clicked, then right
    // clicked), when it is offered; the menu is closed again (a picture
    // named shot kept of it first, when pictures are asked for).
    QAction* contextMenuEntry(TaskItem* item, const QString& text, const QString& shot);
    // Open File Location chosen in the row's context menu: what the file
    // manager was asked to show (folder and file), empty when nothing.
    QPair<QString, QString> openFileLocationOf(TaskItem* item, const QString& shot = QString());

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void SelectionStatesTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY2(DiscFixtures::copyDvdFolder(path("dvd").toStdString()),
             "the test DVD could not be authored");
    QVERIFY2(
        BlurayFixtures::toolsAvailable() &&
            BlurayFixtures::copyDisc(BlurayFixtures::discFolder(), path("bluray").toStdString()),
        "the test Blu-ray disc could not be written");
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, path("files/clip.mp4")));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, path("files/other.mp4")));
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SelectionStatesTest::cleanup() {
    setFileManager(nullptr);
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void SelectionStatesTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString SelectionStatesTest::differences(const RowStates& expected) const {
    QWidget* play = widget("playerFrame")->findChild<QWidget*>(QStringLiteral("playButton"));
    const QList<std::pair<const char*, std::pair<int, bool>>> states = {
        {"play", {expected.play, play->isEnabled()}},
        {"Edit", {expected.edit, widget("editButton")->isEnabled() && actionEnabled("Edit")}},
        {"Split", {expected.split, widget("splitButton")->isEnabled() && actionEnabled("Split")}},
        {"full copy", {expected.fullCopy, widget("btnCopyAndBurn")->isEnabled()}},
        {"full disc copy action", {expected.fullCopyAction, actionEnabled("Full disc copy")}},
        {"stream row shown", {expected.streamsShown, widget("inputFrame")->isVisible()}},
        {"stream row enabled", {expected.streamsEnabled, widget("inputFrame")->isEnabled()}},
        {"Properties shown", {expected.propertiesShown, widget("propertiesButton")->isVisible()}},
        {"Properties enabled",
         {expected.propertiesEnabled,
          widget("propertiesButton")->isEnabled() && actionEnabled("Properties")}},
        {"move and delete",
         {expected.moveDelete, widget("moveUPButton")->isEnabled() &&
                                   widget("moveDownButton")->isEnabled() &&
                                   widget("deleteButton")->isEnabled()}},
        {"Rename", {expected.rename, actionEnabled("Rename")}},
        {"Check All",
         {expected.checkAll, actionEnabled("Check All") && actionEnabled("Uncheck All")}},
        {"View Subchapters",
         {expected.viewSubchapters,
          actionEnabled("View Subchapters") && actionEnabled("Hide Subchapters")}},
        {"Check Subchapters",
         {expected.checkSubchapters,
          actionEnabled("Check Subchapters") && actionEnabled("Uncheck Subchapters")}},
        {"Open File Location", {expected.openFileLocation, actionEnabled("Open File Location")}},
        {"file mode button shown", {expected.fileModeShown, widget("fileModeButton")->isVisible()}},
    };
    QStringList wrong;
    for (const auto& state : states) {
        const int want = state.second.first;
        if (want >= 0 && (want == 1) != state.second.second) {
            wrong.append(QStringLiteral("%1 %2").arg(QLatin1String(state.first),
                                                     state.second.second ? "on" : "off"));
        }
    }
    return wrong.join(QStringLiteral(", "));
}

QAction* SelectionStatesTest::contextMenuEntry(TaskItem* item, const QString& text,
                                               const QString& shot) {
    click(item);
    QAction* offered = nullptr;
    ImportFixtures::lookAtContextMenu(view(), item, [&](QMenu* popup) {
        for (QAction* entry : popup->actions()) {
            if (entry->text() == text && entry->isEnabled() && entry->isVisible()) {
                offered = entry;
            }
        }
        if (!shot.isEmpty()) {
            ImportFixtures::keepScreen(shot);
        }
    });
    return offered;
}

QPair<QString, QString> SelectionStatesTest::openFileLocationOf(TaskItem* item,
                                                                const QString& shot) {
    RecordingFileManager files;
    setFileManager(&files);
    if (QAction* entry = contextMenuEntry(item, QStringLiteral("Open File Location"), shot)) {
        entry->trigger();
    }
    setFileManager(nullptr);
    return files.shown.isEmpty() ? QPair<QString, QString>() : files.shown.last();
}

// A DVD, a Blu-ray disc and a media file in the list; rows clicked so that
// each follows a row of another kind, and the list emptied with Delete in
// between, so that nothing a row sets can come from the row before.
void SelectionStatesTest::everyKindOfRowSetsItsControls() {
    loadFolder(path("dvd"));
    loadFolder(path("bluray"));
    m_window->importTaskList({path("files/clip.mp4")});
    QCOMPARE(view()->GetTaskCount(), 3);
    QCOMPARE(m_boxes->texts(), QString());
    TaskItem* dvd = view()->GetTask(0);
    TaskItem* bluray = view()->GetTask(1);
    TaskItem* file = view()->GetTask(2);
    QCOMPARE(dvd->GetKind(), int(TaskItem::KIND_DVD_DISC));
    QCOMPARE(bluray->GetKind(), int(TaskItem::KIND_BD_TITLE_MODE_DISC));

    const RowStates fileRow = fileRowStates();
    const RowStates dvdRoot = dvdRootStates();
    const RowStates dvdTitle = dvdTitleStates();
    RowStates dvdChapter = dvdTitle;
    dvdChapter.checkSubchapters = 0;
    const RowStates blurayRoot = blurayRootStates();
    const RowStates blurayTitle = blurayTitleStates();
    RowStates blurayChapter = blurayTitle;
    blurayChapter.checkSubchapters = 0;

    TaskItem* dvdTitleRow = dvd->Child(0);
    TaskItem* dvdChapterRow = dvdTitleRow->Child(1);
    TaskItem* blurayTitleRow = bluray->Child(0);
    TaskItem* blurayChapterRow = blurayTitleRow->Child(1);
    const struct {
        const char* name;
        TaskItem* row;
        const RowStates& expected;
    } walk[] = {
        {"DVD title", dvdTitleRow, dvdTitle},
        {"file after a DVD title", file, fileRow},
        {"DVD root after a file", dvd, dvdRoot},
        {"file after a DVD root", file, fileRow},
        {"Blu-ray root after a file", bluray, blurayRoot},
        {"Blu-ray title after its root", blurayTitleRow, blurayTitle},
        {"file after a Blu-ray title", file, fileRow},
        {"Blu-ray chapter after a file", blurayChapterRow, blurayChapter},
        {"DVD chapter after a Blu-ray chapter", dvdChapterRow, dvdChapter},
        {"Blu-ray root after a DVD chapter", bluray, blurayRoot},
        {"DVD title after a Blu-ray root", dvdTitleRow, dvdTitle},
    };
    for (const auto& step : walk) {
        click(step.row);
        const QString wrong = differences(step.expected);
        if (QLatin1String(step.name) == QLatin1String("file after a DVD title")) {
            ImportFixtures::keepScreen(QStringLiteral("selection_file_after_dvd_title"));
        } else if (QLatin1String(step.name) == QLatin1String("Blu-ray root after a file")) {
            ImportFixtures::keepScreen(QStringLiteral("selection_bluray_root_after_file"));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step.name, wrong)));
    }

    // Every row deleted: nothing selected.
    while (view()->GetTaskCount() > 0) {
        click(view()->GetTask(0));
        QTest::mouseClick(static_cast<QToolButton*>(widget("deleteButton")), Qt::LeftButton);
    }
    RowStates none;
    none.play = none.edit = none.split = none.fullCopy = 0;
    none.streamsEnabled = none.propertiesEnabled = none.moveDelete = 0;
    none.rename = none.checkSubchapters = none.openFileLocation = none.viewSubchapters = 0;
    none.fileModeShown = 0;
    QCOMPARE(m_window->selectedItem(), static_cast<TaskItem*>(nullptr));
    QVERIFY2(differences(none).isEmpty(), qPrintable(differences(none)));

    // A disc loaded into the emptied list: its rows set everything again.
    loadFolder(path("bluray"));
    click(view()->GetTask(0));
    QVERIFY2(differences(blurayRoot).isEmpty(), qPrintable(differences(blurayRoot)));
    click(view()->GetTask(0)->Child(0));
    QVERIFY2(differences(blurayTitle).isEmpty(), qPrintable(differences(blurayTitle)));
}

// Open File Location on each kind of row: a media file is shown in
// its folder; a disc's rows show the disc (its folder or its image or IFO
// file) selected in the folder that holds it.
void SelectionStatesTest::openFileLocationShowsTheDiscInItsFolder() {
    const QString dvdImage = QString::fromStdString(DiscFixtures::dvdImage());
    const QString blurayImage = QString::fromStdString(BlurayFixtures::discImage());
    QVERIFY(!dvdImage.isEmpty() && !blurayImage.isEmpty());
    QVERIFY(DiscFixtures::copyDvdFolder(path("ifo").toStdString()));
    const QString ifo = path("ifo/VIDEO_TS/VIDEO_TS.IFO");
    m_window->importTaskList({path("files/clip.mp4")});
    loadFolder(path("dvd"));
    loadFile(dvdImage);
    loadFile(ifo);
    loadFolder(path("bluray"));
    loadFile(blurayImage);
    QCOMPARE(m_boxes->texts(), QString());
    QCOMPARE(view()->GetTaskCount(), 6);
    const auto in = [](const QString& file) {
        return qMakePair(QFileInfo(file).absolutePath(), file);
    };
    const QString dvdFolder = path("dvd/VIDEO_TS");
    const QString bdmv = path("bluray/BDMV");
    const struct {
        const char* name;
        TaskItem* row;
        QPair<QString, QString> shown;
    } cases[] = {
        {"media file", view()->GetTask(0), in(path("files/clip.mp4"))},
        {"DVD folder's root", view()->GetTask(1), in(dvdFolder)},
        {"DVD folder's title", view()->GetTask(1)->Child(0), in(dvdFolder)},
        {"DVD folder's chapter", view()->GetTask(1)->Child(0)->Child(1), in(dvdFolder)},
        {"DVD image's title", view()->GetTask(2)->Child(0), in(dvdImage)},
        {"DVD image's chapter", view()->GetTask(2)->Child(0)->Child(0), in(dvdImage)},
        {"DVD IFO's title", view()->GetTask(3)->Child(0), in(ifo)},
        {"Blu-ray folder's root", view()->GetTask(4), in(bdmv)},
        {"Blu-ray folder's title", view()->GetTask(4)->Child(0), in(bdmv)},
        {"Blu-ray folder's chapter", view()->GetTask(4)->Child(0)->Child(1), in(bdmv)},
        {"Blu-ray image's title", view()->GetTask(5)->Child(0), in(blurayImage)},
    };
    for (const auto& c : cases) {
        const QPair<QString, QString> shown = openFileLocationOf(
            c.row,
            QStringLiteral("open_file_location_%1").arg(c.name).remove('\'').replace(' ', '_'));
        QVERIFY2(
            shown == c.shown,
            qPrintable(QStringLiteral("%1: shown %2 | %3").arg(c.name, shown.first, shown.second)));
    }

    ImportFixtures::keepScreen(QStringLiteral("open_file_location_shown"));
}

// The selected task's file disappears: the task goes, no other row takes
// its place, and the controls are those of no selection, the stream boxes
// empty.
void SelectionStatesTest::vanishedSelectedSourceLeavesNothingSelected() {
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, path("vanish/gone.mp4")));
    m_window->importTaskList({path("files/other.mp4"), path("vanish/gone.mp4")});
    QCOMPARE(view()->GetTaskCount(), 2);
    TaskItem* doomed = view()->GetTask(1);
    click(doomed);
    auto* audio = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    QVERIFY(audio->count() > 0);
    QVERIFY(widget("editButton")->isEnabled());

    QVERIFY(QFile::remove(path("vanish/gone.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, kVanishTimeoutMs);
    QTRY_VERIFY(m_boxes->texts().contains(QStringLiteral("gone.mp4")));
    ImportFixtures::keepScreen(QStringLiteral("selection_after_source_vanished"));
    QCOMPARE(m_window->selectedItem(), static_cast<TaskItem*>(nullptr));
    QVERIFY(!view()->selectionModel()->hasSelection());
    QCOMPARE(audio->count(), 0);
    RowStates none;
    none.edit = none.split = none.fullCopy = none.streamsEnabled = 0;
    none.propertiesEnabled = none.moveDelete = none.rename = none.openFileLocation = 0;
    QVERIFY2(differences(none).isEmpty(), qPrintable(differences(none)));
}

// The row of the task being edited is bold; after Cancel in the editor the
// list shows it plain again without waiting for anything else to repaint
// it: what is on the screen is what the list draws now.
void SelectionStatesTest::editorCancelDropsTheBoldRow() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QSKIP("the window's copy on the screen is read from the offscreen platform");
    }
    m_window->importTaskList({path("files/clip.mp4")});
    TaskItem* task = view()->GetTask(0);
    click(task);
    QWidget* viewport = view()->viewport();
    const QModelIndex index = view()->GetTaskIndex(task);
    const QModelIndex name = index.sibling(index.row(), TaskItem::COLUMN_NAME);
    const QRect row(0, view()->visualRect(name).top(), viewport->width(),
                    view()->visualRect(name).height());
    // The row as the screen holds it, and as the list would draw it now.
    const auto onScreen = [&] {
        const QPoint at = viewport->mapTo(m_window.get(), row.topLeft());
        return m_window->windowHandle()
            ->screen()
            ->grabWindow(m_window->winId(), at.x(), at.y(), row.width(), row.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnNow = [&] {
        return viewport->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage plain = drawnNow();
    QTRY_VERIFY(onScreen() == drawnNow());

    auto* editor = m_window->findChild<VideoEditorDialog*>();
    QTest::mouseClick(static_cast<QToolButton*>(widget("editButton")), Qt::LeftButton);
    QTRY_VERIFY(editor->isVisible());
    QVERIFY(task->IsPlaying());
    // Something repaints the list while the editor is open.
    viewport->update();
    QTRY_VERIFY(onScreen() == drawnNow());
    QVERIFY2(drawnNow() != plain, "the edited task's row is drawn as any other");

    editor->form()->btnCancel->click();
    QTRY_VERIFY(!editor->isVisible());
    QVERIFY(!task->IsPlaying());
    QCOMPARE(drawnNow(), plain);
    QTRY_VERIFY2(onScreen() == plain, "the row stays bold after Cancel");
}

// A Blu-ray disc shown by its stream files: the file-mode root and a
// stream file set their controls, and Open File Location shows the stream
// file itself and the disc for its root.
void SelectionStatesTest::fileModeRowsSetTheirControlsAndShowTheirFiles() {
    const QString disc = QString::fromStdString(BlurayFixtures::longStreamFileDisc());
    QVERIFY2(!disc.isEmpty(), "the test Blu-ray disc could not be written");
    m_window->importTaskList({path("files/clip.mp4")});
    loadFolder(disc);
    QCOMPARE(view()->GetTaskCount(), 2);
    click(view()->GetTask(1));
    m_window->on_fileModeButton_clicked();
    QCOMPARE(view()->GetTaskCount(), 2);
    TaskItem* fileRoot = view()->GetTask(1);
    QVERIFY(fileRoot != nullptr && fileRoot->ChildCount() > 0);
    QCOMPARE(fileRoot->GetKind(), int(TaskItem::KIND_BD_FILE_MODE_DISC));
    TaskItem* streamFile = fileRoot->Child(0);
    QCOMPARE(streamFile->GetKind(), int(TaskItem::KIND_BD_STREAM_FILE));

    RowStates rootRow = blurayRootStates();
    rootRow.viewSubchapters = 0;
    RowStates streamRow = blurayTitleStates();
    streamRow.viewSubchapters = streamRow.checkSubchapters = 0;
    click(view()->GetTask(0));
    QVERIFY2(differences(fileRowStates()).isEmpty(), qPrintable(differences(fileRowStates())));
    click(fileRoot);
    QVERIFY2(differences(rootRow).isEmpty(), qPrintable(differences(rootRow)));
    click(view()->GetTask(0));
    click(streamFile);
    QVERIFY2(differences(streamRow).isEmpty(), qPrintable(differences(streamRow)));

    const QString m2ts = streamFile->GetTaskFullPath();
    QVERIFY(QFileInfo(m2ts).isFile());
    QCOMPARE(QFileInfo(m2ts).fileName(), QLatin1String(BlurayFixtures::kLongStreamFileName));
    QCOMPARE(openFileLocationOf(streamFile), qMakePair(QFileInfo(m2ts).absolutePath(), m2ts));
    QCOMPARE(openFileLocationOf(fileRoot), qMakePair(disc, disc + QStringLiteral("/BDMV")));
    m_window->on_fileModeButton_clicked();
}

IMPORT_TEST(SelectionStatesTest)
#include "SelectionStatesTest.moc"
