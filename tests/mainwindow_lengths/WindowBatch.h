// A batch converted from the main window as a user converts it, for the
// suites that judge what each source of a table comes to: the files added
// with the Add button's dialog, a profile picked in the window's profile
// library, "Merge into one file" checked or not, the batch run in the
// conversion window to its end.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BoxAnswerer;
class ConversionDialog;
class MyMainWindow;

namespace WindowBatch {

// How a task of the window's batch ended, as the conversion window shows
// it: its row's state, the reason the converter gave (the row's tip after
// its first line, which says the kind of failure) and the file written.
struct Outcome {
    QString state;
    QString reason;
    QString output;
};

// The window's conversion window, once it was opened.
ConversionDialog* conversion(const MyMainWindow& window);

// Clears the window's list, adds files, converts them with profile into
// the folder out (merged into one file with merge) and waits for the
// batch's end: each task's outcome, in the order of files (one for a
// merge). "" when the batch completed with a row for each task, else what
// went wrong (with the texts of the message boxes boxes answered).
QString convert(MyMainWindow& window, const BoxAnswerer& boxes, const QStringList& files,
                int profile, const QString& out, bool merge, QList<Outcome>* outcomes);

// Clears the window's list, loads the disc folder disc (the folder holding
// VIDEO_TS or BDMV) as the disc button's "Load from folder" does, checks
// its first title whole, converts it with profile into the folder out and
// waits for the batch's end: the title's outcome (a Blu-ray title's
// chapters are converted alone as well). "" when the batch completed with
// the title's row, else what went wrong.
QString convertTitle(MyMainWindow& window, const BoxAnswerer& boxes, const QString& disc,
                     int profile, const QString& out, Outcome* outcome);

// Closes the conversion window (cancelling a batch still under way) and
// clears the window's list; false when the conversion window stays.
bool closeAndClear(MyMainWindow& window);

}  // namespace WindowBatch
