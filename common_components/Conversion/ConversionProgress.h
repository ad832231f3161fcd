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
    // Rows whose task ended in error.
    int failedRows = 0;
    quint64 bytesWritten = 0;
    // Percent of the whole batch done: the counted rows' progress (100 for
    // a finished task) over every row, so that a batch with cancelled or
    // failed tasks never reads as wholly done.
    double progress = 0.0;
    // Media seconds converted so far over every row that ran (failed ones
    // included, so the figure never goes back), and media seconds left of
    // the counted rows that have not finished.
    double doneMedia = 0.0;
    double remainingMedia = 0.0;
    // Media seconds converted per second of running time, the mean over the
    // rows that have converted something; 0 while none has.
    double speed = 0.0;
    // Whole seconds left; valid only when hasTimeLeft.
    unsigned int timeLeftSeconds = 0;
    bool hasTimeLeft = false;
    // The sum of the converter's own estimates, milliseconds.
    double converterTimeLeftMs = 0.0;
};

// The time left of a batch from its own recent pace: the media seconds
// still to convert over the media seconds the whole batch converted per
// second of running time in the last kWindowSeconds. Every task that runs
// at once adds to that pace, a task that starts slowly or a wait between
// tasks shows in it, and paused time is left out (the caller's clock stops
// while the batch is paused). Fed by the window's poll; GUI thread.
class TimeLeftEstimate {
public:
    static constexpr double kWindowSeconds = 20.0;
    // Less running time than this gives no pace yet.
    static constexpr double kMinimumSpan = 2.5;

    void reset();
    // A poll at runningSeconds of the batch's running clock, when doneMedia
    // media seconds had been converted over every task.
    void addSample(double runningSeconds, double doneMedia);
    // Seconds left for remainingMedia; -1 while no pace is known.
    double secondsLeft(double remainingMedia) const;

private:
    struct Sample {
        double time;
        double done;
    };
    QList<Sample> samples;
};

// Rows without a record, cancelled and failed tasks are left out of every
// sum. The time left comes from the window's own speed estimate once some
// work was done, else from the converter's estimates when they are above 0.
ConversionTotals sumConversionProgress(const QList<ConversionItem*>& rows);
