// The task list model: columns and roles, renaming, check propagation,
// moves, unique destination names and taking tasks out.
#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

#include "TaskItem.h"
#include "TaskItemModel.h"
#include "TaskListTestRegistry.h"

namespace {

// Drives a TaskItemModel through its public calls and compares the answers with the items behind
// it. The helpers build detached TaskItem trees on the heap, AppendTask hands a tree to the model,
// and the tests then go from item to index with IndexOfItem and back with ItemOfIndex. Each test
// slot builds its own model, so the slots do not depend on their order; the shared counter is
// zeroed by the slot that reads it. Signal spies are created after the setup, so they count just
// what the tested calls emit. makeTask derives the source name from the destination name ("clip"
// and "clip.avi"), which keeps the two columns distinguishable.
TaskItem* makeTask(const QString& dst, int kind = TaskItem::KIND_VIDEO_FILE,
                   TaskItem* parent = nullptr) {
    auto* item = new TaskItem(parent);
    item->SetKind(kind);
    item->SetTaskName(dst + ".avi");
    item->SetTaskDstName(dst);
    item->SetDurationText("00:00:02");
    item->SetTrimmedLengthText("00:00:01");
    // Giving the parent to the constructor does not enter the item in the parent's child list, so
    // it is appended here as well. A task made without a parent stays detached until the model
    // takes it.
    if (parent != nullptr) {
        parent->AppendChild(item);
    }
    return item;
}

// A DVD disc task with two titles of three chapters each.
TaskItem* makeDisc(const QString& name) {
    TaskItem* disc = makeTask(name, TaskItem::KIND_DVD_DISC);
    for (int t = 0; t < 2; ++t) {
        // makeTask appends to the parent it is given, so no further call is needed to build the
        // tree. For "disc" the names run disc_title0, disc_title1 and disc_t0c0 to disc_t1c2; the
        // rename tests use them as names already in use.
        TaskItem* title =
            makeTask(QStringLiteral("%1_title%2").arg(name).arg(t), TaskItem::KIND_DVD_TITLE, disc);
        for (int c = 0; c < 3; ++c) {
            makeTask(QStringLiteral("%1_t%2c%3").arg(name).arg(t).arg(c),
                     TaskItem::KIND_DVD_CHAPTER, title);
        }
    }
    return disc;
}

// Shared by all CountedTask objects and kept for the whole run, so a test that reads it has to set
// it to zero first.
int deaths = 0;
// Tells a task that was merely detached from one that was deleted. The destructor's override
// compiles because TaskItem's destructor is virtual, so a delete through a TaskItem pointer is
// counted too.
class CountedTask : public TaskItem {
public:
    CountedTask() : TaskItem(nullptr) { SetKind(KIND_VIDEO_FILE); }
    ~CountedTask() override { ++deaths; }
};

}  // namespace

// Qt Test runs each private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name without that ending, which then runs once per row.
class TaskItemModelTest : public QObject {
    Q_OBJECT
private slots:
    void newModel() {
        TaskItemModel model;
        // The tester listens to the model's signals and checks the item model rules again after
        // changes; in QtTest mode a violation fails the running test. It is declared after the
        // model and so is destroyed before it.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 5);
        // The root exists before any task is added, and its kind differs from the 0 of a fresh
        // TaskItem.
        QCOMPARE(model.RootItem()->GetKind(), 1);
        // Column 0 has no caption; it carries the check box and the icon.
        QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Duration"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Trimmed Length"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QString("Destination File"));
        QVERIFY(!model.headerData(1, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(model.setHeaderData(1, Qt::Horizontal, "x"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Name"));
        // With no rows, row 0 is as far out of range as row -1, and both must give an invalid
        // index.
        QVERIFY(!model.index(0, 0).isValid());
        QVERIFY(!model.index(-1, 0).isValid());
    }

    void columnsAndRoles() {
        TaskItemModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        TaskItem* task = makeTask("clip");
        // An 8x8 pixmap is enough to make the icon non-null. Its pixels do not matter, since the
        // test asks no more than isNull().
        task->SetIcon(QIcon(QPixmap(8, 8)));
        model.AppendTask(task);
        TaskItem* plain = makeTask("other");
        // The second task has no icon and no check box, so it is the counter-case for the
        // decoration, check state and flag tests below.
        plain->SetCheckable(false);
        model.AppendTask(plain);

        const QModelIndex row0 = model.index(0, 0);
        QVERIFY(!model.data(row0, Qt::DisplayRole).isValid());
        // The role changes along with the column: display for 1 and 2, tool tip for 3, edit for 4.
        // The model therefore has to serve the cell text under all three roles.
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString("clip.avi"));
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QString("00:00:02"));
        QCOMPARE(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), QString("00:00:01"));
        QCOMPARE(model.data(model.index(0, 4), Qt::EditRole).toString(), QString("clip"));
        QVERIFY(!model.data(row0, Qt::DecorationRole).value<QIcon>().isNull());
        // An item without an icon must give an invalid variant, not a variant holding a null icon.
        // The next line checks that the icon stays out of the name column.
        QVERIFY(!model.data(model.index(1, 0), Qt::DecorationRole).isValid());
        QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());

        QCOMPARE(model.data(row0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The state is set on the item, past the model, and the next read must show it. The model
        // has to ask the item each time instead of answering from a copy.
        task->SetChecked(false);
        QCOMPARE(model.data(row0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.data(model.index(1, 0), Qt::CheckStateRole).isValid());
        QVERIFY(!model.data(model.index(0, 1), Qt::CheckStateRole).isValid());

        // On the font weight scale used here 50 is QFont::Normal and 75 is QFont::Bold, so a
        // playing task is shown in bold.
        QCOMPARE(model.data(model.index(0, 2), Qt::FontRole).value<QFont>().weight(), 50);
        task->SetPlaying(true);
        QCOMPARE(model.data(model.index(0, 2), Qt::FontRole).value<QFont>().weight(), 75);

        QVERIFY(model.flags(row0) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable));
        QVERIFY(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);
        // The source name cannot be edited in place, yet its cell must remain selectable.
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsSelectable);
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags());
    }

    void rename_data() {
        QTest::addColumn<QString>("name");
        // Here "taken" means that setData accepts the name. In the unique-name table further down,
        // the same word lists the names already in use.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("duplicateSignals");
        QTest::addColumn<int>("errorSignals");
        // A clash and a broken naming rule are reported through different signals, so a refused
        // row expects a count of 1 in one of the two columns and 0 in the other.
        QTest::newRow("another task's name") << "second" << false << 1 << 0;
        QTest::newRow("a chapter's name") << "disc_t1c2" << false << 1 << 0;
        // The comparison respects case: "SECOND" does not clash with "second".
        QTest::newRow("same name in another case") << "SECOND" << true << 0 << 0;
        QTest::newRow("its own name") << "first" << true << 0 << 0;
        QTest::newRow("forbidden character") << "a?b" << false << 0 << 1;
        // One character over the limit; TaskItemTest shows that 255 are still accepted.
        QTest::newRow("too long") << QString(256, QLatin1Char('n')) << false << 0 << 1;
        // An empty name is refused without either signal. TaskItem::SetData itself accepts an
        // empty name, so the refusal has to come from the model.
        QTest::newRow("empty") << "" << false << 0 << 0;
        QTest::newRow("fresh name") << "holiday" << true << 0 << 0;
    }
    void rename() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QFETCH(int, duplicateSignals);
        QFETCH(int, errorSignals);
        TaskItemModel model;
        model.AppendTask(makeTask("first"));
        model.AppendTask(makeTask("second"));
        model.AppendTask(makeDisc("disc"));
        QSignalSpy duplicate(&model, &TaskItemModel::sendSameNameDetectionSignal);
        QSignalSpy error(&model, &TaskItemModel::setDataErrorSignal);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const QModelIndex cell = model.index(0, 4);
        QCOMPARE(model.setData(cell, name, Qt::EditRole), taken);
        QCOMPARE(duplicate.count(), duplicateSignals);
        QCOMPARE(error.count(), errorSignals);
        // first().first() is the first argument of the first emission, for example "a?b". The
        // guard is needed because first() must not be called on an empty list.
        if (errorSignals > 0) {
            QCOMPARE(error.first().first().toString(), name);
        }
        TaskItem* item = model.RootItem()->Child(0);
        QCOMPARE(item->GetTaskDstName(), taken ? name : QString("first"));
        // An accepted rename also sets the output name. After a refusal none has been set, and
        // GetOutputName falls back to the source name "first.avi".
        QCOMPARE(item->GetOutputName(), taken ? name : QString("first.avi"));
        // A view learns of a successful rename.
        QCOMPARE(changed.count(), taken ? 1 : 0);
    }

    // A title's own name is left out of the comparison, its chapters are not.
    void renameComparesTheExcludedItemsChildren() {
        TaskItemModel model;
        model.AppendTask(makeDisc("disc"));
        // Children hang below column 0 by Qt convention, so the parent is index(0, 0) while the
        // title itself is addressed in column 4, the editable one.
        const QModelIndex title = model.index(0, 4, model.index(0, 0));
        QSignalSpy duplicate(&model, &TaskItemModel::sendSameNameDetectionSignal);
        QVERIFY(model.setData(title, "disc_title0", Qt::EditRole));
        QVERIFY(!model.setData(title, "disc_t0c1", Qt::EditRole));
        // Read after both calls: the one signal belongs to the chapter's name, and setting the
        // title's current name must have emitted nothing.
        QCOMPARE(duplicate.count(), 1);
    }

    // A check state goes down from a DVD title to its chapters and up from the chapters to their
    // title. The whole slot works on one tree, so each step starts from the state the step before
    // it left.
    void checkPropagation() {
        TaskItemModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AppendTask(makeDisc("dvd"));
        TaskItem* bd = makeTask("bd", TaskItem::KIND_BD_TITLE_MODE_DISC);
        TaskItem* bdTitle = makeTask("bd_title", TaskItem::KIND_BD_TITLE, bd);
        TaskItem* bdChapter = makeTask("bd_chapter", TaskItem::KIND_BD_CHAPTER, bdTitle);
        model.AppendTask(bd);
        TaskItem* title = model.RootItem()->Child(0)->Child(0);
        // A plain QModelIndex may be kept for the rest of the slot because from here on just check
        // states change; adding, moving or removing rows could make it stale.
        const QModelIndex titleIndex = model.IndexOfItem(title);
        QSignalSpy output(&model, &TaskItemModel::OutputChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setData(titleIndex, Qt::Unchecked, Qt::CheckStateRole));
        // Four items change, but the output is announced once for the whole step.
        QCOMPARE(output.count(), 1);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(!title->Child(c)->IsChecked());
        }
        // The title and each chapter are announced to the views.
        QCOMPARE(changed.count(), 4);
        // The disc's other title keeps its chapters checked, so the change goes down one branch
        // and does not spread to siblings.
        QVERIFY(model.RootItem()->Child(0)->Child(1)->Child(0)->IsChecked());

        // Checking chapters one by one: the title follows the last one.
        const QModelIndex c0 = model.IndexOfItem(title->Child(0));
        const QModelIndex c1 = model.IndexOfItem(title->Child(1));
        const QModelIndex c2 = model.IndexOfItem(title->Child(2));
        QVERIFY(model.setData(c0, Qt::Checked, Qt::CheckStateRole));
        // PartiallyChecked has to count as checked. Otherwise chapter 1 would stay unchecked and
        // the title could not follow chapter 2 below.
        QVERIFY(model.setData(c1, Qt::PartiallyChecked, Qt::CheckStateRole));
        QVERIFY(!title->IsChecked());
        QVERIFY(model.setData(c2, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(title->IsChecked());
        // Unchecking one chapter unchecks its title.
        QVERIFY(model.setData(c1, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!title->IsChecked());
        // The title's new state must not be pushed down again, or chapter 0 would lose its check
        // as well.
        QVERIFY(title->Child(0)->IsChecked());

        // A Blu-ray title changes only itself.
        QVERIFY(model.setData(model.IndexOfItem(bdTitle), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!bdTitle->IsChecked());
        QVERIFY(bdChapter->IsChecked());

        // A role the model does not store and an invalid index are both refused.
        QVERIFY(!model.setData(titleIndex, "x", Qt::ToolTipRole));
        QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
    }

    void setAllChecked() {
        TaskItemModel model;
        model.AppendTask(makeDisc("dvd"));
        model.AppendTask(makeTask("file"));
        QSignalSpy output(&model, &TaskItemModel::OutputChanged);
        model.SetAllChecked(false);
        // One signal covers ten changed items: the disc, two titles, six chapters and the file.
        QCOMPARE(output.count(), 1);
        // HasCheckedItem searches the tree below the disc, so this one call covers its titles and
        // chapters.
        QVERIFY(!TaskItem::HasCheckedItem(model.RootItem()->Child(0)));
        QVERIFY(!model.RootItem()->Child(1)->IsChecked());
        model.SetAllChecked(true);
        for (TaskItem* item : model.RootItem()->GetDescendants()) {
            QVERIFY(item->IsChecked());
        }
    }

    void moves() {
        TaskItemModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        TaskItem* a = makeTask("a");
        TaskItem* disc = makeDisc("b");
        TaskItem* c = makeTask("c");
        model.AppendTask(a);
        model.AppendTask(disc);
        model.AppendTask(c);
        QSignalSpy output(&model, &TaskItemModel::OutputChanged);

        const QModelIndex first = model.index(0, 2);
        // At either end of the list a move returns the index it was given and emits no signal.
        QCOMPARE(model.MoveUp(first), first);
        const QModelIndex last = model.index(2, 0);
        QCOMPARE(model.MoveDown(last), last);
        QCOMPARE(output.count(), 0);

        // The order goes from a, b, c to a, c, b. The returned index follows the moved task to row
        // 1 and keeps the column it was asked with, here 3.
        QModelIndex moved = model.MoveUp(model.index(2, 3));
        QCOMPARE(moved.row(), 1);
        QCOMPARE(moved.column(), 3);
        QCOMPARE(model.ItemOfIndex(moved), c);
        QCOMPARE(model.RootItem()->Child(2), disc);
        QCOMPARE(output.count(), 1);

        // A chapter's index moves the task that holds it, not the task that
        // shares the chapter's row number.
        const QModelIndex chapter = model.IndexOfItem(disc->Child(0)->Child(1));
        QCOMPARE(chapter.row(), 1);
        // Row 1 of the list is c at this point, so using the chapter's own row would send c to the
        // top. Instead the disc goes up from row 2 and the order is a, b, c again.
        moved = model.MoveUp(chapter);
        QCOMPARE(model.ItemOfIndex(moved), disc);
        QCOMPARE(moved.row(), 1);
        QCOMPARE(model.RootItem()->Child(0), a);
        QCOMPARE(model.RootItem()->Child(2), c);
        // The same holds for a title: its disc moves down and the order ends as a, c, b.
        moved = model.MoveDown(model.IndexOfItem(disc->Child(1)));
        QCOMPARE(model.ItemOfIndex(moved), disc);
        QCOMPARE(model.RootItem()->Child(2), disc);
    }

    void uniqueDestinationNames_data() {
        // The columns are the destination names in the list, the stem that a number is added to,
        // the name asked for, and the result. A free name comes back unchanged.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"other"} << "clip"
                              << "clip"
                              << "clip";
        // "clip" and "clip(0)" are in use, so counting from 0 ends at 1.
        QTest::newRow("counted from 0") << QStringList{"clip", "clip(0)"} << "clip"
                                        << "clip"
                                        << "clip(1)";
        // A number already in the name is continued: 4 and 5 are in use, which leaves 6.
        QTest::newRow("continues 4") << QStringList{"clip(4)", "clip(5)"} << "clip"
                                     << "clip(4)"
                                     << "clip(6)";
        // The number is handled as a number and not as one digit: 9 is followed by 10, which is in
        // use, and then by 11.
        QTest::newRow("continues 9") << QStringList{"clip(9)", "clip(10)"} << "clip"
                                     << "clip(9)"
                                     << "clip(11)";
        // "x" is no number, yet the count goes on at 1 as if it had been 0. A name without
        // brackets starts at "(0)".
        QTest::newRow("not a number") << QStringList{"clip(x)"} << "clip"
                                      << "clip(x)"
                                      << "clip(1)";
        QTest::newRow("case differs") << QStringList{"Clip"} << "clip"
                                      << "clip"
                                      << "clip";
        // The result is built from the stem and not from the name asked for, so the "film_" prefix
        // is gone from "Intro(0)".
        QTest::newRow("chapter name") << QStringList{"film_Intro"} << "Intro"
                                      << "film_Intro"
                                      << "Intro(0)";
    }
    void uniqueDestinationNames() {
        QFETCH(QStringList, taken);
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TaskItemModel model;
        for (const QString& dst : taken) {
            model.AppendTask(makeTask(dst));
        }
        // An invalid index leaves no task out of the comparison.
        QCOMPARE(model.MakeUniqueDstName(base, name, QModelIndex()), expected);
    }

    void uniqueNameLeavesTheExcludedTaskOut() {
        TaskItemModel model;
        model.AppendTask(makeTask("clip"));
        // With its own index given, the task does not clash with itself; on the next line the same
        // name is in use and gets a number.
        QCOMPARE(model.MakeUniqueDstName("clip", "clip", model.index(0, 0)), QString("clip"));
        QCOMPARE(model.MakeUniqueDstName("clip", "clip", QModelIndex()), QString("clip(0)"));
    }

    void takeAndRemove() {
        deaths = 0;
        TaskItemModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<TaskItem*> tasks;
        for (int i = 0; i < 3; ++i) {
            tasks.append(new CountedTask);
            model.AppendTask(tasks.last());
        }
        QSignalSpy output(&model, &TaskItemModel::OutputChanged);
        // Taking hands the tasks back alive: the list is empty, no destructor has run, and the
        // pointers kept in tasks can still be used.
        model.TakeAll();
        // The number of signals is left open; at least one has to arrive.
        QVERIFY(output.count() >= 1);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(deaths, 0);
        for (TaskItem* task : tasks) {
            // A cleared parent is part of being detached, and the tasks go back into the model
            // right after this check.
            QVERIFY(task->Parent() == nullptr);
            model.AppendTask(task);
        }
        QVERIFY(model.TakeItem(tasks[1]));
        QCOMPARE(model.rowCount(), 2);
        // The task has already left the model, so taking it again fails, as does taking null.
        QVERIFY(!model.TakeItem(tasks[1]));
        QVERIFY(!model.TakeItem(nullptr));
        // A taken task belongs to the caller, so the test deletes it.
        delete tasks[1];
        QCOMPARE(deaths, 1);

        // With tasks[1] gone, row 1 now holds tasks[2]. Unlike TakeItem, this call deletes the
        // task, which brings the count to 2.
        model.RemoveTaskAt(model.index(1, 0));
        QCOMPARE(deaths, 2);
        QCOMPARE(model.rowCount(), 1);
        // One row is left, at row 0, so row 1 is out of range and nothing may be removed.
        QVERIFY(!model.removeRows(1, 1));
        model.RemoveAll();
        QCOMPARE(deaths, 3);
        QCOMPARE(model.rowCount(), 0);
        model.RemoveAll();  // nothing left: only the signal
    }

    // Taking out a chapter takes it from its title, never the top-level
    // task with the same row number.
    void takeNestedItem() {
        TaskItemModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AppendTask(makeTask("zero"));
        model.AppendTask(makeTask("one"));
        TaskItem* disc = makeDisc("disc");
        model.AppendTask(disc);
        // The chapter has row 1 in its title, and the task "one" has row 1 in the list. Removal at
        // the wrong level would show in the row count below.
        TaskItem* chapter = disc->Child(1)->Child(1);
        QVERIFY(model.TakeItem(chapter));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(disc->Child(1)->ChildCount(), 2);
        QVERIFY(chapter->Parent() == nullptr);
        QVERIFY(!model.IndexOfItem(chapter).isValid());
        // The chapter no longer belongs to the disc, so the model will not delete it.
        delete chapter;
    }

    void indexOfItem() {
        TaskItemModel model;
        TaskItem* disc = makeDisc("d");
        model.AppendTask(makeTask("a"));
        model.AppendTask(disc);
        // The path to this chapter is row 1 in the list, row 1 in the disc and row 2 in the title;
        // the index must report the last of these.
        TaskItem* chapter = disc->Child(1)->Child(2);
        const QModelIndex index = model.IndexOfItem(chapter);
        QVERIFY(index.isValid());
        QCOMPARE(index.row(), 2);
        QCOMPARE(index.column(), 0);
        QCOMPARE(model.ItemOfIndex(index.parent()), disc->Child(1));
        QCOMPARE(model.ItemOfIndex(index.parent().parent()), disc);
        // Three steps up from the chapter lead past the disc to the root, which is represented by
        // the invalid index. IndexOfItem gives the same answer for the root item itself.
        QVERIFY(!index.parent().parent().parent().isValid());
        QVERIFY(!model.IndexOfItem(model.RootItem()).isValid());
        // An item that was not added to this model has no index in it.
        TaskItem stranger(nullptr);
        QVERIFY(!model.IndexOfItem(&stranger).isValid());
    }
};

TASKLIST_TEST(TaskItemModelTest)
#include "TaskItemModelTest.moc"
