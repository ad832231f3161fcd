// What the window derives from the task records: bytes, overall progress,
// speed and time left, over hand-made records.
#include <QtTest>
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
};

CONVERSION_WINDOW_TEST(ConversionProgressTest)
#include "ConversionProgressTest.moc"
