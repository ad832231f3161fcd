/*
 * Drives the main window through one conversion and reads the results back from the conversion
 * window's rows. Both converting functions empty the task list, load their input through an
 * answered file dialog, check the tasks that came of it, run the shared batch step and match tasks
 * to rows by output path. Trouble comes back as text and an empty string means success, so callers
 * stop at the first non-empty answer. No state is kept here between calls; it lives in the window.
 */
#include "WindowBatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QToolButton>
#include <QtTest>

#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"

namespace WindowBatch {
namespace {

TaskItemTreeView* taskView(const MyMainWindow& window) {
    return window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
}

}  // namespace

ConversionDialog* conversion(const MyMainWindow& window) {
    // Null while the window has no such dialog, which closeAndClear counts as closed.
    return window.findChild<ConversionDialog*>();
}

namespace {

// Picks profile and the output folder out, converts what the window's list
// has checked (merged into one file with merge) and waits for the batch's
// end; "" when the batch completed, else what went wrong.
QString runBatch(MyMainWindow& window, const BoxAnswerer& boxes, int profile, const QString& out,
                 bool merge) {
    if (!DispatchFixtures::useProfile(window, profile)) {
        return QStringLiteral("the profile library has no profile %1").arg(profile);
    }
    // mkpath also succeeds when the folder is already there, so several batches can share one.
    if (!QDir().mkpath(out)) {
        return QStringLiteral("cannot make ") + out;
    }
    ImportFixtures::selectOutputFolder(
        window.findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    window.findChild<QCheckBox*>(QStringLiteral("cbMerge"))->setChecked(merge);
    window.on_converterButton_clicked();
    // Two waits with their own limits: 30 seconds for the window to appear, then 240 for the
    // batch. The second is skipped when the first already has a complaint, which would otherwise
    // be overwritten.
    QString wrong = ConversionWait::untilShown(conversion(window), 30000);
    if (wrong.isEmpty()) {
        wrong = ConversionWait::untilCompleted(conversion(window), 240000);
    }
    // Unchecked before the result is looked at, so a failed wait does not leave merging on either.
    window.findChild<QCheckBox*>(QStringLiteral("cbMerge"))->setChecked(false);
    // The box texts are added only to a failure, because the empty string has to stay the sign of
    // success.
    return wrong.isEmpty() ? wrong : wrong + QStringLiteral("; boxes: ") + boxes.texts();
}

// The conversion window's rows.
const ConversionItemModel* batchRows(const MyMainWindow& window) {
    // The cast gives null when the view has no model or one of another class. Both callers of
    // outcomeOf test for that first, as outcomeOf uses the rows unchecked.
    return qobject_cast<const ConversionItemModel*>(
        conversion(window)
            ->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"))
            ->model());
}

// The outcome of task, read from the row that writes its output; "" when
// the batch has one, else what it shows.
QString outcomeOf(const MyMainWindow& window, const TaskItem& task, Outcome* outcome) {
    const ConversionItemModel* rows = batchRows(window);
    int row = 0;
    // The bound is tested before itemAt, and a row equal to rowCount afterwards means that no row
    // matched.
    while (row < rows->rowCount() &&
           rows->itemAt(row)->destination != task.GetWrittenOutputPath()) {
        ++row;
    }
    if (row == rows->rowCount()) {
        return QStringLiteral("no row writes %1: ").arg(task.GetWrittenOutputPath()) +
               ConversionWait::stateOf(conversion(window));
    }
    // The reason is what follows the tip's first line break: "Failed\nno audio" has it at 6, so
    // mid(7) gives "no audio". Without a break indexOf gives -1 and mid(0) keeps the whole tip.
    const QString tip = rows->index(row, 1).data(Qt::ToolTipRole).toString();
    *outcome =
        Outcome{rows->index(row, 3).data().toString(), tip.mid(tip.indexOf(QLatin1Char('\n')) + 1),
                rows->itemAt(row)->outputPath()};
    return QString();
}

}  // namespace

QString convert(MyMainWindow& window, const BoxAnswerer& boxes, const QStringList& files,
                int profile, const QString& out, bool merge, QList<Outcome>* outcomes) {
    window.on_clearButton_clicked();
    TaskItemTreeView* view = taskView(window);
    // Each path gets its own quotes, so names with spaces stay whole: a.mp4 and b.mp4 become
    // "a.mp4" "b.mp4".
    const QString typed = QLatin1Char('"') + files.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    ImportFixtures::answerFileDialog(typed, [&window] {
        QMetaObject::invokeMethod(window.findChild<QToolButton*>(QStringLiteral("addVideoButton")),
                                  "click");
    });
    if (view->GetTaskCount() != files.size()) {
        return QStringLiteral("%1 of %2 files became tasks; boxes: %3")
            .arg(view->GetTaskCount())
            .arg(files.size())
            .arg(boxes.texts());
    }
    const QString wrong = runBatch(window, boxes, profile, out, merge);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    // Each task's row, found by the output the task was to write: a merge
    // writes the first task's.
    const ConversionItemModel* rows = batchRows(window);
    const int tasks = merge ? 1 : files.size();
    if (rows == nullptr || rows->rowCount() != tasks) {
        return QStringLiteral("the batch does not have a row for each task: ") +
               ConversionWait::stateOf(conversion(window));
    }
    for (int t = 0; t < tasks; ++t) {
        const TaskItem* task = view->GetTask(t);
        // The outcomes are told apart by position alone, so task t must be file t. The paths are
        // compared as text and must be spelled as the task spells them.
        if (task->GetTaskFullPath() != files.at(t)) {
            return QStringLiteral("task %1 is of %2, not %3")
                .arg(t)
                .arg(task->GetTaskFullPath(), files.at(t));
        }
        Outcome outcome;
        const QString untold = outcomeOf(window, *task, &outcome);
        if (!untold.isEmpty()) {
            return untold;
        }
        // Appended without clearing the list: trouble at task 2 leaves the outcomes of tasks 0 and
        // 1 in it.
        outcomes->append(outcome);
    }
    return QString();
}

QString convertTitle(MyMainWindow& window, const BoxAnswerer& boxes, const QString& disc,
                     int profile, const QString& out, Outcome* outcome) {
    window.on_clearButton_clicked();
    ImportFixtures::answerFileDialog(disc, [&window] { window.LoadDiscFolder(); });
    TaskItemTreeView* view = taskView(window);
    // The count is tested first, so GetTask(0) is not asked of an empty list.
    if (view->GetTaskCount() != 1 || view->GetTask(0)->ChildCount() < 1) {
        return QStringLiteral("the disc %1 was not loaded; boxes: %2").arg(disc, boxes.texts());
    }
    // The disc's first title, whole: its chapters show checked with it (a
    // Blu-ray title's are converted alone as well).
    TaskItem* title = view->GetTask(0)->Child(0);
    // Every descendant is set one way or the other, so a second title and its chapters end up
    // unchecked whatever they were before.
    for (TaskItem* item : view->GetTask(0)->GetDescendants()) {
        item->SetChecked(item == title || item->Parent() == title);
    }
    const QString wrong = runBatch(window, boxes, profile, out, false);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    // The number of rows is not compared here, since chapters may have rows of their own.
    if (batchRows(window) == nullptr) {
        return QStringLiteral("the batch has no rows: ") +
               ConversionWait::stateOf(conversion(window));
    }
    return outcomeOf(window, *title, outcome);
}

bool closeAndClear(MyMainWindow& window) {
    ConversionDialog* dialog = conversion(window);
    if (dialog != nullptr && dialog->isVisible()) {
        // After a completed batch the start button dismisses the window; in any other state the
        // cancel button has to.
        if (ConversionWait::startText(dialog) == ConversionWait::completedText()) {
            dialog->on_startButton_clicked();
        } else {
            dialog->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        }
    }
    // The dialog is looked up anew at each poll, so the wait holds no pointer to a dialog that may
    // be deleted meanwhile.
    const bool closed = QTest::qWaitFor(
        [&window] { return conversion(window) == nullptr || !conversion(window)->isVisible(); });
    window.on_clearButton_clicked();
    return closed;
}

}  // namespace WindowBatch
