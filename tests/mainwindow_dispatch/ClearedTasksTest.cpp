// Tasks that leave the list leave nothing behind that still points at them;
// a conversion already handed over is not stopped for a vanished source,
// and one whose source cannot be read any more fails with its reason. The
// real main window with discs made at test time, driven through its menus
// and clicks as a user drives it:
// - a DVD and a Blu-ray folder loaded, the DVD's row clicked, Edit > Clear,
//   another DVD loaded, its row clicked, Edit > Delete;
// - after the same Clear, the folder of a disc that converts is renamed:
//   its task leaves the list without a message, and with the list empty the
//   conversion window closes, its batch cancelled;
// - a disc's folder renamed while a media file of the batch converts too:
//   the disc's task leaves the list, its row stays in the batch and fails
//   with its reason when its turn comes; the file's goes on to its end;
// - the same disc loaded again after that batch's window was closed, and
//   its folder renamed again: it leaves the list as any disc does;
// - two media files of a batch deleted, one while it is read, one before
//   its turn: both leave the list with a message, the one read goes on to
//   its end, the other fails saying why;
// - Edit > Clear while a Blu-ray title is being handed to the converter:
//   nothing is made from the freed title;
// - Edit > Clear after a batch and the Blu-ray modes were used: the window
//   keeps no task of the old list (no row, task, source path, Blu-ray root
//   pair, row a mode remembers, selection or destination name), and what it
//   looks up (a batch's destination names, the rows each mode showed) acts
//   on the new list;
// - the folder of a disc goes while one of its titles is selected and
//   remembered by the Blu-ray modes: nothing of the disc is kept.
// A build of this suite with AddressSanitizer (scripts/asan-tests.sh)
// reports any read of a task that was freed; a pointer kept and only
// compared it cannot see (its quarantine keeps the address from a new
// task), so what the window keeps is checked here.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DiscFixtures.h"
#include "DispatchFixtures.h"
#include "HeldConverter.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using DispatchFixtures::filesBelow;

namespace {

// The state column of a row that failed because its source is gone.
const char kSourceGoneState[] = "Error: source unreadable";

}  // namespace

class ClearedTasksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void deleteAfterClearingADvdAndABluray();
    void discRenamedWhileItConvertsAfterAClear();
    void discRenamedWhileAFileConvertsToo();
    void discGoneAgainAfterItsBatchWasClosed();
    void filesGoneWhileTheBatchRuns();
    void clearWhileABlurayTitleIsAdded();
    void clearForgetsTheTasksOfTheOldList();
    void discGoneWhileItsTitleIsKept_data();
    void discGoneWhileItsTitleIsKept();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    QString cell(int row, int column) const {
        auto* list = dialog()->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
        return list->model()->data(list->model()->index(row, column)).toString();
    }
    // Why the row failed, as its tool tip says.
    QString why(int row) const {
        auto* list = dialog()->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
        return list->model()->data(list->model()->index(row, 3), Qt::ToolTipRole).toString();
    }
    // The Edit menu's entry of that text.
    QAction* editEntry(const QString& text) const {
        QMenu* edit = m_window->findChild<QMenuBar*>()->actions().at(1)->menu();
        for (QAction* entry : edit->actions()) {
            if (entry->text() == text) {
                return entry;
            }
        }
        return nullptr;
    }
    void loadFolder(const QString& folder) {
        ImportFixtures::answerFileDialog(folder, [this] { m_window->LoadDiscFolder(); });
    }
    QAbstractButton* modeButton() const {
        return m_window->findChild<QAbstractButton*>(QStringLiteral("fileModeButton"));
    }
    QComboBox* box(const char* name) const {
        return m_window->findChild<QComboBox*>(QLatin1String(name));
    }
    void setOutputFolder(const QString& folder) {
        QDir().mkpath(folder);
        ImportFixtures::selectOutputFolder(
            m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
    }
    // The user's first steps of every case: a DVD and a Blu-ray folder, the
    // DVD's row clicked, Edit > Clear.
    void loadTwoDiscsAndClear();
    // "" when the window holds nothing of the list it had before a Clear:
    // no row, no task, no source path, no Blu-ray root pair, no row either
    // Blu-ray mode remembers, no selection, no destination name; else what
    // it keeps.
    [[nodiscard]] QString oldListForgotten() const;
    // Presses Convert and pauses the batch as soon as the window shows it;
    // "" when it is paused, else what was seen.
    [[nodiscard]] QString convertAndPause();
    // A media file and a DVD folder below folder converted one at a time,
    // the batch paused and the disc's folder renamed away: the disc's task
    // leaves the list without a message, both rows wait for Continue. The
    // disc's folder is folder/going, renamed to folder/gone; the output
    // folder folder/out.
    void renameTheDiscWhileAFileConverts(const QString& folder);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_dvd;
    QString m_bluray;
};

void ClearedTasksTest::initTestCase() {
    if (!DiscFixtures::toolsAvailable() || !BlurayFixtures::toolsAvailable()) {
        QSKIP("the disc authoring tools are missing");
    }
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_dvd = QString::fromStdString(DiscFixtures::dvdFolder());
    m_bluray = QString::fromStdString(BlurayFixtures::discFolder());
    QVERIFY2(!m_dvd.isEmpty() && !m_bluray.isEmpty(), "the test discs could not be made");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ClearedTasksTest::cleanup() {
    HeldConverter::uninstall();
    if (dialog()->isVisible()) {
        dialog()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    }
    QTRY_VERIFY(!dialog()->isVisible());
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void ClearedTasksTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void ClearedTasksTest::loadTwoDiscsAndClear() {
    loadFolder(m_dvd);
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 2);
    TaskItem* dvd = view()->GetTask(0);
    QVERIFY(dvd->IsDVDKind());
    ImportFixtures::clickTask(view(), dvd);
    QCOMPARE(m_window->selectedItem(), dvd);
    QAction* clear = editEntry(QStringLiteral("Clear"));
    QVERIFY(clear != nullptr && clear->isEnabled());
    clear->trigger();
    VERIFY_NOTHING_WRONG(oldListForgotten());
    QCOMPARE(m_boxes->texts(), QString());
}

QString ClearedTasksTest::oldListForgotten() const {
    QStringList kept;
    if (view()->GetTaskCount() != 0) {
        kept << QStringLiteral("%1 rows").arg(view()->GetTaskCount());
    }
    if (!m_window->taskItems().isEmpty()) {
        kept << QStringLiteral("%1 tasks").arg(m_window->taskItems().size());
    }
    if (!m_window->itemSourcePaths().isEmpty()) {
        kept << QStringLiteral("the paths of %1 tasks").arg(m_window->itemSourcePaths().size());
    }
    if (!m_window->bdRootPairs().isEmpty()) {
        kept << QStringLiteral("%1 Blu-ray root pairs").arg(m_window->bdRootPairs().size());
    }
    for (const bool fileMode : {false, true}) {
        if (m_window->rememberedModeRow(fileMode) != nullptr) {
            kept << (fileMode ? QStringLiteral("the file mode's row")
                              : QStringLiteral("the title mode's row"));
        }
    }
    if (m_window->selectedItem() != nullptr) {
        kept << QStringLiteral("the selected task");
    }
    if (!m_window->destinationMap().isEmpty()) {
        kept << QStringLiteral("%1 destination names").arg(m_window->destinationMap().size());
    }
    return kept.isEmpty()
               ? QString()
               : QStringLiteral("the cleared window keeps ") + kept.join(QStringLiteral(", "));
}

QString ClearedTasksTest::convertAndPause() {
    m_window->on_converterButton_clicked();
    const QString shown = ConversionWait::untilShown(dialog(), 30000);
    if (!shown.isEmpty()) {
        return shown + QStringLiteral("; boxes: ") + m_boxes->texts();
    }
    auto* start = dialog()->findChild<QAbstractButton*>(QStringLiteral("startButton"));
    if (start->text() != QLatin1String("Pause")) {
        return QStringLiteral("the batch does not run: ") + ConversionWait::stateOf(dialog());
    }
    start->click();
    if (start->text() != QLatin1String("Continue")) {
        return QStringLiteral("the batch did not pause: ") + ConversionWait::stateOf(dialog());
    }
    return QString();
}

void ClearedTasksTest::deleteAfterClearingADvdAndABluray() {
    loadTwoDiscsAndClear();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(DiscFixtures::copyDvdFolder(path("second").toStdString()));
    loadFolder(path("second"));
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* second = view()->GetTask(0);
    ImportFixtures::clickTask(view(), second);
    QCOMPARE(m_window->selectedItem(), second);
    QAction* remove = editEntry(QStringLiteral("Delete"));
    QVERIFY(remove != nullptr && remove->isEnabled());
    remove->trigger();
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->taskItems().isEmpty());
    QVERIFY(m_window->itemSourcePaths().isEmpty());
    QCOMPARE(m_window->selectedItem(), nullptr);

    // The window goes on as before: both discs load and switch modes.
    loadFolder(path("second"));
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 2);
    auto* mode = m_window->findChild<QAbstractButton*>(QStringLiteral("fileModeButton"));
    mode->click();
    mode->click();
    QCOMPARE(view()->GetTaskCount(), 2);
    QCOMPARE(m_boxes->texts(), QString());
}

void ClearedTasksTest::discRenamedWhileItConvertsAfterAClear() {
    loadTwoDiscsAndClear();
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(DiscFixtures::copyDvdFolder(path("moving").toStdString()));
    loadFolder(path("moving"));
    QCOMPARE(view()->GetTaskCount(), 1);
    ImportFixtures::clickTask(view(), view()->GetTask(0));
    const QString out = path("moving-out");
    setOutputFolder(out);
    // The title's conversion starts held, however fast the machine: it
    // waits, begun, for the folder to go.
    HeldConverter::install();
    const QString paused = convertAndPause();
    QVERIFY2(paused.isEmpty(), qPrintable(paused));
    QCOMPARE(dialog()->taskCount(), 1);

    QVERIFY(QDir().rename(path("moving"), path("moved")));
    // The disc leaves the list without a message; the list is empty, so the
    // conversion window closes, its batch cancelled: nothing is written.
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog()->isVisible(), 10000);
    QVERIFY(m_window->taskItems().isEmpty());
    QCOMPARE(m_boxes->texts(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(filesBelow(out), QStringList(), 30000);
}

void ClearedTasksTest::renameTheDiscWhileAFileConverts(const QString& folder) {
    QVERIFY(DispatchFixtures::copySlowClip(path(folder + "/slow.mp4")));
    m_window->importTaskList({path(folder + "/slow.mp4")});
    QVERIFY(DiscFixtures::copyDvdFolder(path(folder + "/going").toStdString()));
    loadFolder(path(folder + "/going"));
    QCOMPARE(view()->GetTaskCount(), 2);
    setOutputFolder(path(folder + "/out"));
    // One at a time: the title waits behind the file.
    dialog()->setMaxProcessCount(1);
    const QString paused = convertAndPause();
    dialog()->setMaxProcessCount(4);
    QVERIFY2(paused.isEmpty(), qPrintable(paused));
    QCOMPARE(dialog()->taskCount(), 2);
    QCOMPARE(cell(0, 1), QString("slow.mp4"));

    QVERIFY(QDir().rename(path(folder + "/going"), path(folder + "/gone")));
    // The disc's task leaves the list without a message; its row is not
    // stopped, and the window stays with the file's task in the list.
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), QString("slow.mp4"));
    QCOMPARE(m_boxes->texts(), QString());
    QVERIFY(dialog()->isVisible());
    QCOMPARE(dialog()->taskCount(), 2);
    QVERIFY2(!cell(1, 3).contains(QLatin1String("Cancel")), qPrintable(cell(1, 3)));
}

void ClearedTasksTest::discRenamedWhileAFileConvertsToo() {
    renameTheDiscWhileAFileConverts(QStringLiteral("both"));
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString out = path("both/out");
    dialog()->on_startButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 180000));
    QCOMPARE(cell(0, 3), QString("Finished"));
    // The disc's folder is gone when its turn comes: the row fails, saying
    // why, and writes nothing.
    QCOMPARE(cell(1, 3), QString(kSourceGoneState));
    QVERIFY2(why(1).contains(path("both/going")), qPrintable(why(1)));
    QCOMPARE(filesBelow(out), QStringList({"slow.mp4"}));
    const double seconds = DispatchFixtures::mediaSeconds(out + "/slow.mp4");
    QVERIFY2(qAbs(seconds - 8) < 0.15, qPrintable(QString::number(seconds)));
    dialog()->on_startButton_clicked();
}

void ClearedTasksTest::discGoneAgainAfterItsBatchWasClosed() {
    renameTheDiscWhileAFileConverts(QStringLiteral("again"));
    if (QTest::currentTestFailed()) {
        return;
    }
    dialog()->on_startButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 180000));
    QCOMPARE(cell(1, 3), QString(kSourceGoneState));
    // Closed as its title bar's close button does, the batch not confirmed.
    dialog()->close();
    QTRY_VERIFY(!dialog()->isVisible());

    // The disc is back, loaded again and gone again: nothing converts now.
    m_boxes->clear();
    QVERIFY(QDir().rename(path("again/gone"), path("again/going")));
    loadFolder(path("again/going"));
    QCOMPARE(view()->GetTaskCount(), 2);
    QVERIFY(QDir().rename(path("again/going"), path("again/gone")));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), QString("slow.mp4"));
    // A disc folder leaves without a message (one would have been answered
    // before the row left).
    QCOMPARE(m_boxes->texts(), QString());
    QVERIFY(!dialog()->isVisible());
}

// Three media files converted one at a time; while the first is being
// read (the batch paused), it and the second are deleted. Both leave the
// list, each told; the third stays, and so does the window. Nothing is
// cancelled: the first, open already, is read to its end; the second
// cannot be opened when its turn comes and fails saying why.
void ClearedTasksTest::filesGoneWhileTheBatchRuns() {
    const QString reading = path("files/reading.mp4");
    const QString waiting = path("files/waiting.mp4");
    QVERIFY(DispatchFixtures::copySlowClip(reading));
    QVERIFY(DispatchFixtures::copySlowClip(waiting));
    QVERIFY(DispatchFixtures::copyClip(1, path("files/staying.mp4")));
    m_window->importTaskList({reading, waiting, path("files/staying.mp4")});
    QCOMPARE(view()->GetTaskCount(), 3);
    const QString out = path("files/out");
    setOutputFolder(out);
    dialog()->setMaxProcessCount(1);
    m_window->on_converterButton_clicked();
    const QString shown = ConversionWait::untilShown(dialog(), 30000);
    dialog()->setMaxProcessCount(4);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(dialog()->taskCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(cell(0, 2).toInt() > 0, 60000);
    auto* start = dialog()->findChild<QAbstractButton*>(QStringLiteral("startButton"));
    start->click();
    QCOMPARE(start->text(), QString("Continue"));

    m_boxes->observe([] { ImportFixtures::keepBoxScreen(QStringLiteral("source_file_gone")); });
    QVERIFY(QFile::remove(reading));
    QVERIFY(QFile::remove(waiting));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), QString("staying.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 2, 10000);
    m_boxes->observe({});
    QStringList told;
    for (const BoxAnswerer::Seen& box : m_boxes->seen()) {
        told << box.text;
    }
    told.sort();
    QCOMPARE(told, QStringList({"The source file \"reading.mp4\" doesn't exist.",
                                "The source file \"waiting.mp4\" doesn't exist."}));
    QVERIFY(dialog()->isVisible());

    start->click();
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 240000));
    QCOMPARE(cell(0, 3), QString("Finished"));
    QCOMPARE(cell(1, 3), QString(kSourceGoneState));
    QVERIFY2(why(1).contains(waiting), qPrintable(why(1)));
    QCOMPARE(cell(2, 3), QString("Finished"));
    QCOMPARE(filesBelow(out), QStringList({"reading.mp4", "staying.mp4"}));
    const double seconds = DispatchFixtures::mediaSeconds(out + "/reading.mp4");
    QVERIFY2(qAbs(seconds - 8) < 0.15, qPrintable(QString::number(seconds)));
    dialog()->on_startButton_clicked();
}

void ClearedTasksTest::clearWhileABlurayTitleIsAdded() {
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 1);
    const QString out = path("cleared-out");
    setOutputFolder(out);
    QAction* clear = editEntry(QStringLiteral("Clear"));
    QVERIFY(clear != nullptr);
    TaskItem* title = view()->GetTask(0)->Child(0);
    QVERIFY(title != nullptr && title->IsChecked());
    // The window handles its events while the tasks are added: before each
    // task, and inside a Blu-ray title's hand-over, when the title's
    // destination name is noted and nothing of it is in the conversion
    // window yet. The window's state is looked at on every turn of its
    // events; Clear is pressed on the first that finds the title so.
    bool cleared = false;
    bool looking = true;
    std::function<void()> look;
    look = [&] {
        if (!looking) {
            return;
        }
        if (m_window->destinationMap().values().contains(title) && dialog()->taskCount() == 0) {
            looking = false;
            cleared = true;
            clear->trigger();
            return;
        }
        QMetaObject::invokeMethod(m_window.get(), look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(m_window.get(), look, Qt::QueuedConnection);
    m_window->on_converterButton_clicked();
    // The conversion window shows when the adding is over.
    // The checks below say what was not seen when the wait ran out.
    static_cast<void>(QTest::qWaitFor([&] { return cleared || dialog()->isVisible(); }, 30000));
    looking = false;
    QVERIFY2(cleared,
             qPrintable(QStringLiteral("the title's hand-over was not seen; %1 rows, boxes: %2")
                            .arg(dialog()->taskCount())
                            .arg(m_boxes->texts())));
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes->seen().isEmpty(), 30000);
    // Nothing was left to convert, and the user is told so.
    const QString told = m_boxes->seen().at(0).detailedText;
    QVERIFY2(told.startsWith(QStringLiteral("You did not choose the item for conversion")),
             qPrintable(told));
    QCOMPARE(dialog()->taskCount(), 0);
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(view()->GetTaskCount(), 0);
    QCOMPARE(filesBelow(out), QStringList());

    // The window goes on: the disc loads again and its title converts.
    m_boxes->clear();
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 1);
    m_window->on_converterButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilConfirmed(dialog(), 180000));
    QVERIFY(!filesBelow(out).isEmpty());
}

// A batch converted and the Blu-ray modes used (a title selected, each
// mode shown), then Edit > Clear: the destination names of the last batch
// name no task any more, a renamed output of that batch changes no task of
// the new list, and the disc loaded again switches modes on its new rows.
void ClearedTasksTest::clearForgetsTheTasksOfTheOldList() {
    QVERIFY(DispatchFixtures::copyClip(1, path("batch/named.mp4")));
    m_window->importTaskList({path("batch/named.mp4")});
    QCOMPARE(view()->GetTaskCount(), 1);
    const QString out = path("batch/out");
    setOutputFolder(out);
    QTRY_COMPARE(view()->GetTask(0)->GetTaskDstName(), QString("named"));
    m_window->on_converterButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilConfirmed(dialog(), 180000));
    QCOMPARE(filesBelow(out), QStringList({"named.mp4"}));
    QCOMPARE(m_window->destinationMap().values("named"), QList<TaskItem*>({view()->GetTask(0)}));
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 2);
    ImportFixtures::clickTask(view(), view()->GetTask(1)->Child(0));
    modeButton()->click();
    modeButton()->click();
    QCOMPARE(view()->GetTask(1)->GetKind(), int(TaskItem::KIND_BD_TITLE_MODE_DISC));

    QVERIFY(m_window->rememberedModeRow(false) != nullptr);
    QAction* clear = editEntry(QStringLiteral("Clear"));
    QVERIFY(clear != nullptr && clear->isEnabled());
    clear->trigger();
    VERIFY_NOTHING_WRONG(oldListForgotten());

    // The same file again, not converted: the old batch's output renamed
    // is no name of the new task.
    m_window->importTaskList({path("batch/named.mp4")});
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* again = view()->GetTask(0);
    QTRY_COMPARE(again->GetTaskDstName(), QString("named"));
    m_window->slot_changeDestFileName(out + "/named.mp4", out + "/named(1).mp4");
    QCOMPARE(again->GetTaskDstName(), QString("named"));

    // The disc again: each mode shows its own new root, and the rows the
    // window selects are rows of the new list.
    loadFolder(m_bluray);
    QCOMPARE(view()->GetTaskCount(), 2);
    const QList<TaskItem*> roots = {view()->GetTask(1),
                                    m_window->bdRootPairs().key(view()->GetTask(1))};
    QVERIFY(roots.at(1) != nullptr);
    for (int kind : {TaskItem::KIND_BD_FILE_MODE_DISC, TaskItem::KIND_BD_TITLE_MODE_DISC}) {
        modeButton()->click();
        QCOMPARE(view()->GetTaskCount(), 2);
        QCOMPARE(view()->GetTask(0), again);
        QVERIFY(roots.contains(view()->GetTask(1)));
        QCOMPARE(view()->GetTask(1)->GetKind(), kind);
        TaskItem* selected = view()->GetSelectedTask();
        QVERIFY(selected == nullptr || view()->GetTaskIndex(selected).isValid());
        QVERIFY(m_window->selectedItem() == nullptr || m_window->selectedItem() == again ||
                roots.at(0)->ContainsItem(m_window->selectedItem()) ||
                roots.at(1)->ContainsItem(m_window->selectedItem()));
    }
    QCOMPARE(m_boxes->texts(), QString());
}

// A disc's folder renamed away while one of its titles is the selected
// row and, on a Blu-ray disc, the row each mode remembers: the disc leaves the list, and the window keeps nothing of it
// (no selection, no streams in the boxes); the disc loaded again works as
// a new one.
void ClearedTasksTest::discGoneWhileItsTitleIsKept_data() {
    QTest::addColumn<bool>("bluray");
    QTest::newRow("DVD") << false;
    QTest::newRow("Blu-ray") << true;
}

void ClearedTasksTest::discGoneWhileItsTitleIsKept() {
    QFETCH(bool, bluray);
    QVERIFY(DispatchFixtures::copyClip(1, path("kept/other.mp4")));
    m_window->importTaskList({path("kept/other.mp4")});
    const QString going = path(bluray ? "kept/bd-going" : "kept/dvd-going");
    const QString gone = path(bluray ? "kept/bd-gone" : "kept/dvd-gone");
    QVERIFY(bluray ? BlurayFixtures::copyDisc(m_bluray.toStdString(), going.toStdString())
                   : DiscFixtures::copyDvdFolder(going.toStdString()));
    loadFolder(going);
    QCOMPARE(view()->GetTaskCount(), 2);
    TaskItem* title = view()->GetTask(1)->Child(0);
    QVERIFY(title != nullptr);
    ImportFixtures::clickTask(view(), title);
    if (bluray) {
        // Each mode remembers the title as the row it showed selected.
        modeButton()->click();
        modeButton()->click();
        QCOMPARE(view()->GetSelectedTask(), title);
    }
    QCOMPARE(m_window->selectedItem(), title);
    QVERIFY(box("audioComboBox")->count() > 0);

    QVERIFY(QDir().rename(going, gone));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), QString("other.mp4"));
    QCOMPARE(m_window->selectedItem(), nullptr);
    QCOMPARE(view()->GetSelectedTask(), nullptr);
    QCOMPARE(box("audioComboBox")->count(), 0);
    QCOMPARE(box("subtitleComboBox")->count(), 0);

    // Back and loaded again: its title is selected and shown as any new
    // disc's, and on a Blu-ray disc each mode shows its new root.
    QVERIFY(QDir().rename(gone, going));
    loadFolder(going);
    QCOMPARE(view()->GetTaskCount(), 2);
    TaskItem* root = view()->GetTask(1);
    ImportFixtures::clickTask(view(), root->Child(0));
    QCOMPARE(m_window->selectedItem(), root->Child(0));
    if (bluray) {
        modeButton()->click();
        QCOMPARE(view()->GetTask(1), m_window->bdRootPairs().key(root));
        modeButton()->click();
        QCOMPARE(view()->GetTask(1), root);
        QCOMPARE(view()->GetSelectedTask(), root->Child(0));
    }
    QCOMPARE(m_boxes->texts(), QString());
}

IMPORT_TEST(ClearedTasksTest)
#include "ClearedTasksTest.moc"
