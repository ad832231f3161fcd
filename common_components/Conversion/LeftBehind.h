// What the program's sweeps leave for good (TarvoBased::tellLeftTo): the
// unfinished outputs and partial copies of conversions that were stopped
// (killed, crashed), left where nothing shows they are still the program's
// own (a file system that keeps no mark, as FAT or exFAT), where they hold
// what the program did not make, or where no record notes them while a
// record cannot be read; and the finished parts of a series whose parts
// were taking their names. Gathered from the sweeps' threads for the
// conversion window to tell the user, each as told.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "AbandonedEntries.h"

namespace LeftBehind {

// One path a sweep left, and why (TarvoBased::LeftWork).
struct Told {
    QString path;
    TarvoBased::LeftWork::Why why = TarvoBased::LeftWork::Why::Unproven;
    // A finished part: the name it was to take, and its series' parts not
    // at their names.
    QString partName;
    QStringList missing;
    // Unrecorded: the files among the records that cannot be read.
    QStringList unreadable;
};

// From now on every path a sweep leaves is gathered. Any thread; again
// does nothing.
void listen();
// What was gathered since the last take (in the order left); any thread.
QList<Told> take();

}  // namespace LeftBehind
