// The task list view: header and check-all box, kind icons, drops of real
// files, selection and stepping (nested rows included), moves, taking tasks
// out, and the messages of refused renames.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "CSkinManager.h"
#include "MediaFixtures.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "TaskListTestRegistry.h"

namespace {

// Drives a TaskItemTreeView through its public methods, its signals and real Qt events, and reads
// the outcome back from the view, its model and the task items. Task trees are built first by
// makeTask and makeDisc, then handed to the view with AddTask, and signal spies count what the
// view reports from that point on. Every slot builds its own view, but the error record behind
// GetTarvoException outlives a slot, so the test that uses it clears it before and after. Refused
// renames block in a modal box, which answerNextBox closes from a timer.
TaskItem* makeTask(const QString& dst, double duration = 1.0, int kind = TaskItem::KIND_VIDEO_FILE,
                   TaskItem* parent = nullptr) {
    auto* item = new TaskItem(parent);
    item->SetKind(kind);
    item->SetTaskName(dst + ".mp4");
    item->SetTaskDstName(dst);
    item->SetDuration(duration);
    // Children are appended in creation order, and the tests rely on that order when they fetch
    // them with Child(0) and Child(1).
    if (parent != nullptr) {
        parent->AppendChild(item);
    }
    return item;
}

// A DVD disc task with two titles of two chapters each.
TaskItem* makeDisc(const QString& name) {
    // The durations differ by level, 100 for the disc, 50 for a title and 25 or 26 for a chapter,
    // so a duration read back tells which level answered.
    TaskItem* disc = makeTask(name, 100, TaskItem::KIND_DVD_DISC);
    for (int t = 0; t < 2; ++t) {
        TaskItem* title = makeTask(QStringLiteral("%1_title%2").arg(name).arg(t), 50,
                                   TaskItem::KIND_DVD_TITLE, disc);
        for (int c = 0; c < 2; ++c) {
            // For the name "disc", title 1 and chapter 0 this gives "disc_t1c0" with duration 25;
            // chapter 1 gets 26. No two items of one disc share a destination name.
            makeTask(QStringLiteral("%1_t%2c%3").arg(name).arg(t).arg(c), 25 + c,
                     TaskItem::KIND_DVD_CHAPTER, title);
        }
    }
    return disc;
}

// The defaults stand when no box appeared: empty strings and NoIcon, which then fail the
// comparisons with the expected title, text and icon.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next modal message box with OK and reports what it showed.
ShownBox answerNextBox(const std::function<void()>& action) {
    ShownBox shown;
    // A modal box keeps action() from returning, yet its own event loop still delivers timer
    // events. That is why the timer has to run before the action starts.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer can fire before the box is up, so a miss just waits for the next tick, 20 ms
        // later.
        if (box == nullptr) {
            return;
        }
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        // The click ends the box's event loop and lets action() return, so everything must be read
        // from the box before it. The box needs an OK button, since button() returns null without
        // one.
        box->button(QMessageBox::Ok)->click();
    });
    timer.start();
    action();
    // The timer repeats until here, so if one action opened two boxes in a row both would be
    // answered and the later one reported.
    timer.stop();
    return shown;
}

// The picture is one solid color, so a single pixel of a task's icon is enough to tell which file
// it came from. QPixmap::save picks the format from the suffix of name.
QString makeIcon(const QTemporaryDir& dir, const QString& name, Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    const QString path = dir.filePath(name);
    pixmap.save(path);
    return path;
}

}  // namespace

// QtTest runs each private slot as one test, in the order declared.
class TaskItemTreeViewTest : public QObject {
    Q_OBJECT
private slots:
    void headerAndCheckAllBoxFollowTheTasks() {
        TaskItemTreeView view;
        view.resize(640, 300);
        QCheckBox* box = view.findChild<QCheckBox*>("checkAllBox");
        QVERIFY(box != nullptr);
        QCOMPARE(box, view.GetCheckAllBox());
        const double s = CSkinManager::instance()->GetMultiple();
        // The expected sizes are cut to whole pixels, not rounded: with a multiple of 1.5 the box
        // would sit at 15, 4 (from 4.5) and measure 21 by 21.
        QCOMPARE(box->geometry(), QRect(int(10 * s), int(3 * s), int(14 * s), int(14 * s)));
        QVERIFY(view.header()->isHidden());
        // The view itself is never shown here, so isVisible() would be false at every step.
        // isHidden() tells whether the box was hidden explicitly, which is what changes with the
        // tasks.
        QVERIFY(box->isHidden());
        QVERIFY(view.acceptDrops());
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);

        QSignalSpy sent(&view, &TaskItemTreeView::send_index);
        view.AddTask(makeTask("a"));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.last().first().toInt(), 1);
        QVERIFY(!view.header()->isHidden());
        QVERIFY(!box->isHidden());
        QCOMPARE(view.GetTaskCount(), 1);

        const int firstWidth = view.header()->sectionSize(2);
        // Moves the column away from its first width, so the comparison after RemoveAllTasks can
        // pass only if emptying the list puts the width back.
        view.header()->resizeSection(2, firstWidth + 77);
        view.RemoveAllTasks();
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.last().first().toInt(), 0);
        QVERIFY(view.header()->isHidden());
        QVERIFY(box->isHidden());
        QCOMPARE(view.header()->sectionSize(2), firstWidth);
        QCOMPARE(view.GetTaskCount(), 0);
    }

    void iconsByKind() {
        QTemporaryDir dir;
        const QString red = makeIcon(dir, "red.png", Qt::red);
        const QString green = makeIcon(dir, "green.png", Qt::green);
        const QString blue = makeIcon(dir, "blue.png", Qt::blue);
        TaskItemTreeView view;
        view.SetIconNameList(QStringList{red, green, blue}.join('|'));
        QCOMPARE(view.GetIcons().size(), 3);

        TaskItem* video = makeTask("v");
        TaskItem* disc = makeTask("d", 1, TaskItem::KIND_DVD_DISC);
        // Nested in the disc before the disc is added, to show that AddTask gives icons to the
        // children of a task as well.
        TaskItem* inner = makeTask("inner", 1, TaskItem::KIND_VIDEO_FILE, disc);
        view.AddTask(video);
        view.AddTask(disc);
        QCOMPARE(video->GetIcon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::blue));
        // The list has three pictures and none of them serves the disc kind, so the icon stays
        // null instead of falling back to one of the others.
        QVERIFY(disc->GetIcon().isNull());
        QCOMPARE(inner->GetIcon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::blue));
        QVERIFY(view.GetTask(1) == disc);

        // Empty pieces are kept: kind 1 has none, kind 2 the third path.
        view.SetIconNameList(QStringList{red, "", green}.join('|'));
        QCOMPARE(view.GetIcons().size(), 3);
        QVERIFY(view.GetIcons().at(1).isNull());
        QVERIFY(!view.GetIcons().at(2).isNull());
    }

    // The skin sets the list through the style sheet; a task added before
    // the view was ever shown gets its icon all the same.
    void iconsFromTheStyleSheet() {
        QTemporaryDir dir;
        const QString green = makeIcon(dir, "green.png", Qt::green);
        TaskItemTreeView view;
        view.setStyleSheet(
            QStringLiteral("TaskItemTreeView { qproperty-IconNameList: \"||%1\"; }").arg(green));
        TaskItem* video = makeTask("v");
        // Qt applies qproperty values when a widget is polished, which normally happens at its
        // first show. The two empty pieces in front put the green picture third, at index 2, where
        // the video kind looks.
        view.AddTask(video);
        QCOMPARE(view.GetIconNameList(), QStringLiteral("||%1").arg(green));
        QCOMPARE(video->GetIcon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::green));
    }

    void dropsOfRealFiles() {
        const QStringList files = MediaFixtures::files();
        QVERIFY2(files.size() == 5, "ffmpeg could not make the fixture files");
        TaskItemTreeView view;
        view.resize(400, 300);
        QSignalSpy dropped(&view, &TaskItemTreeView::dragTaskList);

        QMimeData data;
        // The files are given out of their list order and followed by a web address. The signal
        // must keep the order of the drop, and the address, having no local path, must hold its
        // place as an empty string.
        data.setUrls({QUrl::fromLocalFile(files.at(3)), QUrl::fromLocalFile(files.at(0)),
                      QUrl("https://example.org/clip.mp4")});
        const QPoint at(50, 50);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Drag events of an item view arrive at its viewport, so they are sent there, in the order
        // of a real drag: enter, move, drop.
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(view.backgroundRole(), QPalette::Highlight);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(dropped.count(), 1);
        const QStringList paths = dropped.first().first().toStringList();
        QCOMPARE(paths, (QStringList{files.at(3), files.at(0), QString()}));
        QVERIFY(QFileInfo(paths.at(0)).size() > 0);

        // Text without URLs is no drop of files.
        QMimeData text;
        text.setText("just words");
        QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Accepted beforehand, so the check below passes only if the view itself turns the event
        // down.
        textEnter.accept();
        QCoreApplication::sendEvent(view.viewport(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
        QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &textDrop);
        // Still the one signal from the drop of files.
        QCOMPARE(dropped.count(), 1);
    }

    void selectRowPastTheEnd() {
        TaskItemTreeView view;
        view.AddTask(makeTask("a"));
        view.AddTask(makeTask("b"));
        // Selects a valid row first, so that the bad call has a selection to clear.
        view.SelectRow(1);
        QCOMPARE(view.GetSelectedRow(), 1);
        QSignalSpy clicked(&view, &QAbstractItemView::clicked);
        // The record is shared with the view's code; an error left from earlier could otherwise
        // pass for the one expected below.
        GetTarvoException()->Clear();
        // Two tasks make rows 0 and 1 valid, so 2 is the first row past the end. It clears the
        // selection, still emits clicked, with an invalid index, and records the error.
        view.SelectRow(2);
        QCOMPARE(view.GetSelectedRow(), -1);
        QVERIFY(view.GetSelectedIndexes().isEmpty());
        QVERIFY(view.GetSelectedTask() == nullptr);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!clicked.first().first().toModelIndex().isValid());
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_INDEX);
        // Wrapped in QByteArray so that the text is compared and not the pointers.
        QCOMPARE(QByteArray(GetTarvoException()->GetMessage()),
                 QByteArray("SelectRow rowIndex > taskCount"));
        GetTarvoException()->Clear();
    }

    void durations() {
        TaskItemTreeView view;
        view.AddTask(makeTask("a", 10.9));
        view.AddTask(makeTask("b", 20.2));
        TaskItem* off = makeTask("c", 30);
        off->SetChecked(false);
        view.AddTask(off);
        // Each duration is cut to whole seconds before adding: 10 + 20 = 30, where cutting the sum
        // 31.1 would give 31. The unchecked task adds nothing.
        QCOMPARE(view.GetCheckedDuration(), qint64(30));
        QCOMPARE(view.GetSelectedDuration(), qint64(0));
        view.SelectRow(1);
        QCOMPARE(view.GetSelectedDuration(), qint64(20));
    }

    // Nested rows: each helper answers for the row the user selected.
    void selectionOfNestedRows() {
        TaskItemTreeView view;
        // Two plain tasks go first so that the disc is at row 2, while the chapter picked below is
        // row 1 within its title. A mix-up of the two rows would then show.
        view.AddTask(makeTask("zero", 5));
        view.AddTask(makeTask("one", 6));
        TaskItem* disc = makeDisc("disc");
        view.AddTask(disc);
        QItemSelectionModel* selection = view.selectionModel();

        TaskItem* chapter = disc->Child(1)->Child(1);
        const QModelIndex chapterIndex = view.GetTaskIndex(chapter);
        QCOMPARE(chapterIndex.row(), 1);
        view.SelectIndex(chapterIndex);
        QCOMPARE(view.GetSelectedTask(), chapter);
        // The row reported is that of the top-level task holding the selection, although the
        // selected task and its duration are the chapter's own.
        QCOMPARE(view.GetSelectedRow(), 2);
        QCOMPARE(view.GetSelectedDuration(), qint64(26));
        // A selected row counts one index for each of its columns.
        QCOMPARE(view.GetSelectedIndexes().size(), 5);
        QCOMPARE(view.GetCurrentIndex(), chapterIndex);
        // The selection must change inside the same model object; a replaced one would drop
        // whatever is connected to it.
        QCOMPARE(view.selectionModel(), selection);

        view.SelectTask(disc->Child(0)->Child(0));
        QCOMPARE(view.GetSelectedTask(), disc->Child(0)->Child(0));
        // Selecting a chapter also opens its title, since the row could not be seen otherwise.
        QVERIFY(view.isExpanded(view.GetTaskIndex(disc->Child(0))));
        QCOMPARE(view.GetSelectedRow(), 2);
        QCOMPARE(view.selectionModel(), selection);

        view.SelectIndex(QModelIndex());
        QVERIFY(view.GetSelectedTask() == nullptr);
        QCOMPARE(view.GetSelectedRow(), -1);
    }

    void movesFollowTheFocus() {
        TaskItemTreeView view;
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TaskItem* a = makeTask("a");
        TaskItem* b = makeTask("b");
        TaskItem* disc = makeDisc("disc");
        view.AddTask(a);
        view.AddTask(b);
        view.AddTask(disc);
        QSignalSpy clicked(&view, &QAbstractItemView::clicked);

        view.SelectRow(1);
        view.setFocus();
        // Keyboard focus goes only to a widget in the active window, and it arrives through
        // events, so the next check waits for it.
        QApplication::setActiveWindow(&view);
        QTRY_VERIFY(view.hasFocus());
        // Drops the signals of the selection made above, leaving only those of the move.
        clicked.clear();
        view.MoveSelectedTaskUp();
        QCOMPARE(view.GetTask(0), b);
        QCOMPARE(view.GetSelectedTask(), b);
        QCOMPARE(clicked.count(), 1);
        view.MoveSelectedTaskUp();  // first row stays
        QCOMPARE(view.GetTask(0), b);

        // With a chapter current, its disc task moves.
        view.SelectIndex(view.GetTaskIndex(disc->Child(1)->Child(0)));
        // The disc goes from row 2 to row 1 and the selection passes from the chapter to the disc,
        // so the next move starts from the disc itself.
        view.MoveSelectedTaskUp();
        QCOMPARE(view.GetTask(1), disc);
        QCOMPARE(view.GetSelectedTask(), disc);
        view.MoveSelectedTaskDown();
        QCOMPARE(view.GetTask(2), disc);
        view.MoveSelectedTaskDown();  // last row stays
        QCOMPARE(view.GetTask(2), disc);

        view.clearFocus();
        QTRY_VERIFY(!view.hasFocus());
        view.SelectRow(2);
        // Focus is cleared once more so that the move starts without it, whatever SelectRow did to
        // the focus. Row 2 has room to go up, so staying there shows that the move was declined.
        view.clearFocus();
        view.MoveSelectedTaskUp();
        QCOMPARE(view.GetTask(2), disc);
    }

    void stepping() {
        TaskItemTreeView view;
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.AddTask(makeTask("a"));
        TaskItem* disc = makeDisc("disc");
        view.AddTask(disc);
        QSignalSpy clicked(&view, &QAbstractItemView::clicked);
        QSignalSpy keys(&view, &TaskItemTreeView::updownKeyActivated);

        // The last task, collapsed: the first step stays, the second expands.
        view.SelectRow(1);
        clicked.clear();
        view.SelectNextTask();
        QCOMPARE(view.GetCurrentIndex(), view.GetTaskIndex(disc));
        QVERIFY(!view.isExpanded(view.GetTaskIndex(disc)));
        // A step that stays on its row still emits both signals.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.last().first().toModelIndex(), view.GetTaskIndex(disc));
        QCOMPARE(keys.count(), 1);
        view.SelectNextTask();
        QVERIFY(view.isExpanded(view.GetTaskIndex(disc)));
        QCOMPARE(clicked.count(), 2);
        // With the disc open, the next row down is its first title, and stepping back passes
        // through the disc to the task above.
        view.SelectNextTask();
        QCOMPARE(view.GetCurrentIndex(), view.GetTaskIndex(disc->Child(0)));
        view.SelectPrevTask();
        QCOMPARE(view.GetCurrentIndex(), view.GetTaskIndex(disc));
        view.SelectPrevTask();
        QCOMPARE(view.GetSelectedTask(), view.GetTask(0));
    }

    void keysAndMouse() {
        TaskItemTreeView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.AddTask(makeTask("a"));
        view.AddTask(makeTask("b"));
        QSignalSpy keys(&view, &TaskItemTreeView::updownKeyActivated);
        QSignalSpy clicked(&view, &QAbstractItemView::clicked);
        QSignalSpy doubled(&view, &TaskItemTreeView::tasklistViewDoubleClicked);

        view.SelectRow(0);
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(keys.count(), 1);
        // Down with Shift held is not counted as a step.
        QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(keys.count(), 1);

        // A press on the destination column opens its editor; Up or Down
        // while it is open is no step.
        const QRect cell = view.visualRect(view.GetModel()->index(0, 4));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr && editor->isVisible());
        QCOMPARE(editor->text(), QString("a"));
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        // Sent to the view directly, because a key press by focus would go to the open editor.
        QCoreApplication::sendEvent(&view, &up);
        QCOMPARE(keys.count(), 1);
        // Closes the editor and takes the focus back, so that the mouse checks below start with no
        // edit in progress.
        view.closePersistentEditor(view.GetModel()->index(0, 4));
        view.setFocus();

        // Empty space below the last task clears the selection.
        view.SelectRow(1);
        clicked.clear();
        // Two rows do not fill a view 300 pixels high, so a point 5 pixels above the bottom edge
        // lies below the last task.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(20, view.viewport()->height() - 5));
        QVERIFY(view.GetSelectedIndexes().isEmpty());
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!clicked.first().first().toModelIndex().isValid());

        const QRect name = view.visualRect(view.GetModel()->index(1, 1));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QCOMPARE(doubled.count(), 1);
        // A double click on empty space must not be reported, so the count stays at one.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(20, view.viewport()->height() - 5));
        QCOMPARE(doubled.count(), 1);
    }

    void checkAllBoxMirrorsTheTasks() {
        TaskItemTreeView view;
        TaskItem* disc = makeDisc("disc");
        view.AddTask(makeTask("a"));
        view.AddTask(disc);
        QCheckBox* box = view.GetCheckAllBox();
        QSignalSpy output(&view, &TaskItemTreeView::OutputChanged);
        QVERIFY(box->isChecked());
        const QModelIndex chapter = view.GetTaskIndex(disc->Child(1)->Child(0));
        // One unchecked chapter, two levels below its disc, is enough to clear the check-all box.
        QVERIFY(view.model()->setData(chapter, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!box->isChecked());
        // Only a lower bound is set, so the test does not depend on how many signals one change
        // gives.
        QVERIFY(output.count() >= 1);
        view.SetAllChecked(true);
        QVERIFY(box->isChecked());
        QVERIFY(disc->Child(1)->Child(0)->IsChecked());
        view.SetAllChecked(false);
        QVERIFY(!box->isChecked());
        QCOMPARE(view.GetCheckedDuration(), qint64(0));
    }

    void takeOutOneOrAll() {
        TaskItemTreeView view;
        QList<TaskItem*> tasks{makeTask("a"), makeTask("b"), makeDisc("c")};
        for (TaskItem* task : tasks) {
            view.AddTask(task);
        }
        QSignalSpy output(&view, &TaskItemTreeView::OutputChanged);
        QSignalSpy sent(&view, &TaskItemTreeView::send_index);
        // TakeTask detaches a task without deleting it and leaves it to the caller, which is why
        // this test can go on reading the items and deletes them itself at the end.
        QVERIFY(view.TakeTask(tasks[1]));
        QCOMPARE(view.GetTaskCount(), 2);
        QCOMPARE(view.GetTask(1), tasks[2]);
        QVERIFY(tasks[1]->Parent() == nullptr);
        QCOMPARE(tasks[1]->GetTaskDstName(), QString("b"));  // alive
        QVERIFY(output.count() >= 1);
        // The task is no longer in the list, so a second attempt returns false.
        QVERIFY(!view.TakeTask(tasks[1]));

        // A title taken out leaves its disc in the list.
        TaskItem* title = tasks[2]->Child(0);
        QVERIFY(view.TakeTask(title));
        QCOMPARE(view.GetTaskCount(), 2);
        QCOMPARE(tasks[2]->ChildCount(), 1);

        view.TakeAllTasks();
        QCOMPARE(view.GetTaskCount(), 0);
        QCOMPARE(sent.count(), 0);  // the main window decides on the empty page
        for (TaskItem* task : tasks) {
            QVERIFY(task->Parent() == nullptr);
        }
        QCOMPARE(tasks[2]->ChildCount(), 1);
        // The title was detached from its disc and is not in the tasks list either, so qDeleteAll
        // would not reach it.
        delete title;
        qDeleteAll(tasks);
    }

    void uniqueNamesThroughTheView() {
        TaskItemTreeView view;
        view.AddTask(makeTask("clip"));
        view.AddTask(makeTask("clip(0)"));
        // "clip" and "clip(0)" are both in use, so the first free number is 1.
        QCOMPARE(view.GetUniqueDstName("clip", "clip"), QString("clip(1)"));
        // The task at the given index is left out of the comparison, so a task may keep its own
        // name.
        QCOMPARE(view.GetUniqueDstName("clip", "clip", view.GetTaskIndex(view.GetTask(0))),
                 QString("clip"));
    }

    void refusedRenamesAreExplained() {
        TaskItemTreeView view;
        view.AddTask(makeTask("first"));
        view.AddTask(makeTask("second"));
        QAbstractItemModel* model = view.model();
        const QModelIndex cell = model->index(0, 4);

        // setData returns only after the box is closed, hence the wrapper. A failed QVERIFY leaves
        // just the lambda; the failure is recorded, but the lines after it still run.
        ShownBox shown = answerNextBox([&] { QVERIFY(!model->setData(cell, "second")); });
        QCOMPARE(shown.title, QString("Destination file name duplication"));
        QCOMPARE(shown.text,
                 QString("Failed to edit, because the same destination filename already exists."));
        QCOMPARE(shown.icon, QMessageBox::Critical);

        shown = answerNextBox([&] { QVERIFY(!model->setData(cell, "a|b")); });
        QCOMPARE(shown.title, QString("Input error character"));
        QCOMPARE(shown.text, QString("Failed to edit, Because the filename must not contain any of "
                                     "the following characters with '/ \\ < > * ? : \" | '"));
        // Neither refusal has touched the stored name.
        QCOMPARE(view.GetTask(0)->GetTaskDstName(), QString("first"));

        // A valid name must open no box; one would block here, as nothing is set to answer it.
        QVERIFY(model->setData(cell, "renamed"));
        QCOMPARE(view.GetTask(0)->GetTaskDstName(), QString("renamed"));
        QCOMPARE(model->data(cell).toString(), QString("renamed"));
    }

    void removeTaskAtDeletesIt() {
        TaskItemTreeView view;
        view.AddTask(makeTask("a"));
        view.AddTask(makeTask("b"));
        QSignalSpy sent(&view, &TaskItemTreeView::send_index);
        view.RemoveTaskAt(view.model()->index(0, 0));
        QCOMPARE(view.GetTaskCount(), 1);
        // The task below moves up, so the same index, row 0, removes it next.
        QCOMPARE(view.GetTask(0)->GetTaskDstName(), QString("b"));
        QCOMPARE(sent.last().first().toInt(), 1);
        view.RemoveTaskAt(view.model()->index(0, 0));
        QCOMPARE(sent.last().first().toInt(), 0);
        // Rows outside the list, here 0 in an empty list and -1, give null.
        QVERIFY(view.GetTask(0) == nullptr);
        QVERIFY(view.GetTask(-1) == nullptr);
    }
};

// The macro defines a static object whose constructor adds a factory to the registry before main
// starts; main then makes the test object from it and deletes it after the run. The macro brings
// its own semicolon.
TASKLIST_TEST(TaskItemTreeViewTest)
#include "TaskItemTreeViewTest.moc"
