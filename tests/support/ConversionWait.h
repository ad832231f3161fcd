// Waiting for the conversion window's batch in Qt tests of the main window.
// Every wait has a limit that is never stretched (QTRY_* waits twice its
// limit before it fails, which can outlast the test function's own limit and
// end the whole test binary). A wait that runs out cancels the batch as the
// program's own close of the window does, so the next test starts from an
// idle window, and says what it waited for and what the window showed.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "ConversionDialog.h"
#include "NothingWrong.h"

namespace ConversionWait {

// The start button's text of a batch that ran to its end.
inline QString completedText() {
    return ConversionDialog::tr("Completed", "已完成");
}

inline QString startText(const ConversionDialog* dialog) {
    const auto* start = dialog->findChild<QAbstractButton*>(QStringLiteral("startButton"));
    return start != nullptr ? start->text() : QString();
}

// What the window shows of its batch: the start button, the total
// progress, the failure summary with every reason, and each row's progress
// and state (with its reason when it failed).
inline QString stateOf(const ConversionDialog* dialog) {
    const auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QString text = QStringLiteral("start button \"%1\", total %2 %")
                       .arg(startText(dialog))
                       .arg(progress != nullptr ? progress->value() : -1);
    const auto* failure = dialog->findChild<QLabel*>(QStringLiteral("failureLabel"));
    if (failure != nullptr && !failure->text().isEmpty()) {
        text += QStringLiteral("; ") + failure->text() + QLatin1Char(' ') + failure->toolTip();
    }
    const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
    const QAbstractItemModel* rows = view != nullptr ? view->model() : nullptr;
    for (int row = 0; rows != nullptr && row < rows->rowCount(); ++row) {
        const auto cell = [&](int column, int role) {
            return rows->data(rows->index(row, column), role).toString();
        };
        text +=
            QStringLiteral("; row %1 \"%2\": %3 %, %4")
                .arg(row + 1)
                .arg(cell(1, Qt::DisplayRole), cell(2, Qt::DisplayRole), cell(3, Qt::DisplayRole));
        const QString reason = cell(3, Qt::ToolTipRole);
        if (!reason.isEmpty()) {
            text += QStringLiteral(" (") + reason + QLatin1Char(')');
        }
    }
    return text;
}

// Waits (limitMs at most) until the conversion window shows; "" when it
// did, else what the wait was for.
inline QString untilShown(ConversionDialog* dialog, int limitMs) {
    if (QTest::qWaitFor([&] { return dialog->isVisible(); }, limitMs)) {
        return QString();
    }
    return QStringLiteral("the conversion window did not show within %1 s").arg(limitMs / 1000);
}

// Waits (limitMs at most) until the batch shows it is completed, running
// meanwhile (when given) at each look, as a user would act on what the
// window shows. "" when it completed; otherwise the batch is cancelled and
// the text says what the wait was for and what the window showed.
inline QString untilCompleted(ConversionDialog* dialog, int limitMs,
                              const std::function<void()>& meanwhile = {}) {
    const bool completed = QTest::qWaitFor(
        [&] {
            if (startText(dialog) == completedText()) {
                return true;
            }
            if (meanwhile) {
                meanwhile();
            }
            return false;
        },
        limitMs);
    if (completed) {
        return QString();
    }
    const QString text = QStringLiteral("the conversion did not complete within %1 s (%2)")
                             .arg(limitMs / 1000)
                             .arg(stateOf(dialog));
    dialog->close();
    static_cast<void>(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000));
    return text;
}

// For a batch the main window was just told to convert: waits until the
// window shows and the batch completes (limitMs at most), then confirms it
// as the user does and waits until the window has closed. "" when all
// that happened, else what did not.
inline QString untilConfirmed(ConversionDialog* dialog, int limitMs) {
    QString wrong = untilShown(dialog, 30000);
    if (wrong.isEmpty()) {
        wrong = untilCompleted(dialog, limitMs);
    }
    if (!wrong.isEmpty()) {
        return wrong;
    }
    dialog->on_startButton_clicked();
    if (!QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000)) {
        return QStringLiteral("the completed batch's window stayed open once confirmed (%1)")
            .arg(stateOf(dialog));
    }
    return QString();
}

}  // namespace ConversionWait
