// What the window derives from the task records: bytes, overall progress,
// speed and time left, over hand-made records.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "ConversionItem.h"
#include "ConversionProgress.h"
#include "WindowTestRegistry.h"

namespace {

struct RowSpec {
    int state;
    double progress;
    double elapsed;
    double duration;     // the record's
    double rowDuration;  // known when added
    double timeLeftMs;
    qint64 bytes;
};

struct Case {
    const char* name;
    std::vector<RowSpec> rows;
    bool nullRecordToo;
    int counted;
    quint64 bytes;
    double progress;
    double speed;
    bool hasTimeLeft;
    unsigned int timeLeft;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"no rows", {}, false, 0, 0, 0.0, 0.0, false, 0},
        {"nothing started, no estimates",
         {{0, 0, 0, 0, 10, 0, 0}, {0, 0, 0, 0, 5, 0, 0}},
         false,
         2,
         0,
         0.0,
         0.0,
         false,
         0},
        {"nothing done yet: the converter's estimates",
         {{1, 0, 0, 10, 10, 1500, 0}, {0, 0, 0, 0, 5, 2600, 0}},
         false,
         2,
         0,
         0.0,
         0.0,
         true,
         4},
        {"two running: mean speed over both",
         {{1, 50, 2.5, 10, 10, 999, 100}, {1, 25, 5, 20, 20, 999, 300}},
         false,
         2,
         400,
         37.5,
         1.5,
         true,
         13},
        {"a waiting row adds its own length to the work",
         {{1, 50, 2.5, 10, 10, 0, 0}, {0, 0, 0, 0, 8, 0, 0}},
         false,
         2,
         0,
         25.0,
         2.0,
         true,
         6},
        // Left out of every sum, but every row divides the progress: a batch
        // with failed tasks never reads as done.
        {"cancelled and failed rows are left out",
         {{1, 50, 2.5, 10, 10, 0, 1000}, {3, 10, 1, 10, 10, 0, 70}, {4, 20, 1, 10, 10, 0, 90}},
         false,
         1,
         1000,
         50.0 / 3,
         2.0,
         true,
         2},
        {"a row without a record is left out",
         {{1, 40, 2, 10, 10, 0, 10}},
         true,
         1,
         10,
         20.0,
         2.0,
         true,
         3},
        {"finished work beyond the total is no negative time",
         {{5, 100, 1, 10, 10, 0, 500}, {1, 200, 1, 10, 10, 0, 0}},
         false,
         2,
         500,
         150.0,
         15.0,
         true,
         0},
    };
    return all;
}

// The polls of a real batch (timeleft_bench: seven clips of 3 to 12 s at
// 1280x720, two at once, on a busy machine), as the window saw them: running
// seconds, media seconds done, media seconds left. The batch ended at the
// last poll. The converter's progress comes in steps: a task may show no
// progress for seconds while it runs.
struct Poll {
    double time;
    double done;
    double left;
};
const Poll kRecordedBatch[] = {
    {0.52, 0.00, 46.00},   {1.04, 0.00, 46.00},   {1.57, 3.09, 42.91},   {2.07, 3.90, 42.10},
    {2.57, 4.46, 41.54},   {3.07, 4.78, 41.22},   {3.60, 4.99, 41.01},   {4.10, 5.39, 40.61},
    {4.60, 5.99, 40.01},   {5.10, 5.99, 40.01},   {5.60, 5.99, 40.01},   {6.10, 5.99, 40.01},
    {6.60, 5.99, 40.01},   {7.10, 8.99, 37.01},   {7.60, 9.00, 37.00},   {8.10, 9.00, 37.00},
    {8.60, 12.34, 33.66},  {9.11, 12.78, 33.22},  {9.61, 13.04, 32.96},  {10.12, 13.27, 32.73},
    {10.62, 16.69, 29.31}, {11.12, 17.22, 28.78}, {11.62, 17.64, 28.36}, {12.13, 18.22, 27.78},
    {12.63, 19.24, 26.76}, {13.13, 20.03, 25.97}, {13.63, 20.71, 25.29}, {14.13, 21.38, 24.62},
    {14.63, 21.99, 24.01}, {15.13, 21.99, 24.01}, {15.63, 21.99, 24.01}, {16.13, 21.99, 24.01},
    {16.63, 21.99, 24.01}, {17.13, 21.99, 24.01}, {17.63, 21.99, 24.01}, {18.14, 21.99, 24.01},
    {18.65, 21.99, 24.01}, {19.17, 21.99, 24.01}, {19.68, 21.99, 24.01}, {20.18, 22.00, 24.00},
    {20.68, 22.00, 24.00}, {21.19, 25.04, 20.96}, {21.70, 25.11, 20.89}, {22.21, 25.18, 20.82},
    {22.71, 25.27, 20.73}, {23.22, 26.41, 19.59}, {23.74, 26.73, 19.27}, {24.24, 26.78, 19.22},
    {24.74, 26.78, 19.22}, {25.24, 26.83, 19.17}, {25.75, 27.15, 18.85}, {26.25, 27.82, 18.18},
    {26.75, 28.80, 17.20}, {27.25, 31.78, 14.22}, {27.75, 32.73, 13.27}, {28.25, 33.92, 12.08},
    {28.75, 34.15, 11.85}, {29.25, 34.91, 11.09}, {29.75, 35.59, 10.41}, {30.26, 36.19, 9.81},
    {30.76, 37.00, 9.00},  {31.29, 37.65, 8.35},  {31.81, 38.30, 7.70},  {32.31, 39.02, 6.98},
    {32.81, 41.31, 4.69},  {33.31, 43.70, 2.30},  {33.81, 45.77, 0.23},  {34.32, 45.98, 0.02},
    {34.83, 45.98, 0.02},  {35.33, 45.98, 0.02},  {35.83, 45.98, 0.02},  {36.33, 45.98, 0.02},
    {36.83, 45.99, 0.00},  {37.33, 45.99, 0.00},  {37.83, 46.00, 0.00}};

}  // namespace

class ConversionProgressTest : public QObject {
    Q_OBJECT
private slots:
    void totalsOfTheRows() {
        for (const Case& c : cases()) {
            std::vector<std::unique_ptr<AVBased::ConvertTaskInfo>> records;
            std::vector<std::unique_ptr<ConversionItem>> items;
            QList<ConversionItem*> rows;
            for (const RowSpec& spec : c.rows) {
                auto info = std::make_unique<AVBased::ConvertTaskInfo>();
                info->state = spec.state;
                info->progress = spec.progress;
                info->elapsed = spec.elapsed;
                info->duration = spec.duration;
                info->timeLeft = spec.timeLeftMs;
                info->bytesWritten = spec.bytes;
                auto item = std::make_unique<ConversionItem>();
                item->taskInfo = info.get();
                item->duration = spec.rowDuration;
                rows.append(item.get());
                records.push_back(std::move(info));
                items.push_back(std::move(item));
            }
            if (c.nullRecordToo) {
                items.push_back(std::make_unique<ConversionItem>());
                rows.append(items.back().get());
            }
            const ConversionTotals t = sumConversionProgress(rows);
            const QByteArray name(c.name);
            QVERIFY2(t.countedRows == c.counted, name);
            QVERIFY2(t.bytesWritten == c.bytes, name);
            QVERIFY2(qFuzzyCompare(1.0 + t.progress, 1.0 + c.progress), name);
            QVERIFY2(qFuzzyCompare(1.0 + t.speed, 1.0 + c.speed), name);
            QVERIFY2(t.hasTimeLeft == c.hasTimeLeft, name);
            if (c.hasTimeLeft) {
                QVERIFY2(t.timeLeftSeconds == c.timeLeft,
                         name + " time left " + QByteArray::number(t.timeLeftSeconds));
            }
        }
    }

    // The media seconds behind the time left: done over every row that ran
    // (a failed task's part included, so the figure never goes back), left
    // over the rows still to finish, each at the converter's length once it
    // knows it, else the length known when the task was added.
    void mediaSecondsDoneAndLeft() {
        struct Row {
            int state;
            double progress;
            double duration;
            double rowDuration;
        };
        const Row spec[] = {
            {5, 97, 10, 12},  // finished: whole, whatever the last progress said
            {1, 50, 20, 0},   // running: half of the converter's length
            {0, 0, 0, 8},     // waiting: the length known when added
            {4, 25, 40, 40},  // failed: its quarter done, nothing left
            {3, 10, 10, 10},  // cancelled: its tenth done, nothing left
        };
        std::vector<std::unique_ptr<AVBased::ConvertTaskInfo>> records;
        std::vector<std::unique_ptr<ConversionItem>> items;
        QList<ConversionItem*> rows;
        for (const Row& r : spec) {
            auto info = std::make_unique<AVBased::ConvertTaskInfo>();
            info->state = r.state;
            info->progress = r.progress;
            info->duration = r.duration;
            info->elapsed = r.state == 0 ? 0.0 : 1.0;
            auto item = std::make_unique<ConversionItem>();
            item->taskInfo = info.get();
            item->duration = r.rowDuration;
            rows.append(item.get());
            records.push_back(std::move(info));
            items.push_back(std::move(item));
        }
        const ConversionTotals t = sumConversionProgress(rows);
        QCOMPARE(t.countedRows, 3);
        QCOMPARE(t.failedRows, 1);
        QCOMPARE(t.doneMedia, 10.0 + 10.0 + 0.0 + 10.0 + 1.0);
        QCOMPARE(t.remainingMedia, 0.0 + 10.0 + 8.0);
        QCOMPARE(t.progress, (100.0 + 50.0 + 0.0) / 5);
    }

    // Replayed poll by poll, the batch's recent pace gives the time the
    // batch really still took: on average within a quarter, never off by
    // more than 60 % (errors under 4 s count as 4 s).
    void timeLeftHoldsOnARecordedBatch() {
        const double end = std::end(kRecordedBatch)[-1].time;
        TimeLeftEstimate estimate;
        double relativeSum = 0;
        int counted = 0;
        for (const Poll& poll : kRecordedBatch) {
            estimate.addSample(poll.time, poll.done);
            const double left = estimate.secondsLeft(poll.left);
            if (poll.time < TimeLeftEstimate::kMinimumSpan) {
                QCOMPARE(left, -1.0);
                continue;
            }
            if (poll.time < 5.0 || poll.left <= 1.0) {
                continue;
            }
            QVERIFY(left >= 0.0);
            const double real = end - poll.time;
            const double relative = std::abs(left - real) / std::max(real, 4.0);
            QVERIFY2(
                relative <= 0.6,
                qPrintable(
                    QString("at %1 s: %2 s left, really %3 s").arg(poll.time).arg(left).arg(real)));
            relativeSum += relative;
            ++counted;
        }
        QVERIFY(counted > 50);
        QVERIFY2(relativeSum / counted <= 0.25, qPrintable(QString::number(relativeSum / counted)));
    }

    void timeLeftWaitsForAPace() {
        TimeLeftEstimate estimate;
        QCOMPARE(estimate.secondsLeft(10.0), -1.0);
        estimate.addSample(0.0, 0.0);
        estimate.addSample(1.0, 1.0);
        QCOMPARE(estimate.secondsLeft(10.0), -1.0);  // not long enough
        estimate.addSample(3.0, 1.0);
        estimate.addSample(4.0, 1.0);
        QCOMPARE(estimate.secondsLeft(10.0), 40.0);  // 1 media second in 4 s
        // Nothing converted over the window: no pace to go by.
        for (double t = 5.0; t <= 30.0; t += 0.5) {
            estimate.addSample(t, 1.0);
        }
        QCOMPARE(estimate.secondsLeft(10.0), -1.0);
        // A new batch's clock starts again.
        estimate.addSample(0.5, 0.0);
        QCOMPARE(estimate.secondsLeft(10.0), -1.0);
    }
};

CONVERSION_WINDOW_TEST(ConversionProgressTest)
#include "ConversionProgressTest.moc"
