// What the conversion window shows of a whole batch, derived from the rows'
// task records on each poll: bytes written, overall progress, speed and the
// time left. Pure computation over records that the caller keeps valid;
// any thread.
#pragma once

#include <QList>
#include <QtGlobal>

struct ConversionItem;

struct ConversionTotals {
    // Rows whose task has a record and is neither cancelled nor in error.
    int countedRows = 0;
    quint64 bytesWritten = 0;
    // Percent of the counted rows' work, their mean progress.
    double progress = 0.0;
    // Media seconds converted per second of running time, the mean over the
    // rows that have converted something; 0 while none has.
    double speed = 0.0;
    // Whole seconds left; valid only when hasTimeLeft.
    unsigned int timeLeftSeconds = 0;
    bool hasTimeLeft = false;
};

// Rows without a record, cancelled and failed tasks are left out of every
// sum. The time left comes from the window's own speed estimate once some
// work was done, else from the converter's estimates when they are above 0.
ConversionTotals sumConversionProgress(const QList<ConversionItem*>& rows);
