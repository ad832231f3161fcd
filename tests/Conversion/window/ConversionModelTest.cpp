// The task list model and its progress column: headers, what each column
// reads from a row's record, the bar the delegate draws, rows keeping their
// last values and the timeline files that go with the rows.
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

#include "ConversionItemModel.h"
#include "ConversionTaskDelegate.h"
#include "FakeConverter.h"
#include "WindowTestRegistry.h"

namespace {

// The row borrows info and does not own it: callers pass the address of a local, so the record has
// to outlive the model's reads. The row itself is allocated here and handed over through append().
ConversionItem* rowWith(AVBased::ConvertTaskInfo* info, const QString& name) {
    auto* row = new ConversionItem;
    row->taskInfo = info;
    row->outputName = name;
    return row;
}

}  // namespace

// Each test builds its own model on the stack. Records and the converter are declared ahead of the
// model, so they are destroyed after it and no row is left pointing at a dead record while the
// model lives.
class ConversionModelTest : public QObject {
    Q_OBJECT
private slots:
    void emptyModelShowsOnlyTheHeader() {
        ConversionItemModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 4);
        const QStringList expected{"NO.", "File", "Process", "State"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), expected.at(i));
        }
        // Sections run from 0 to 3, so 4 is the first one past the end.
        QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!model.index(0, 0).isValid());
        QVERIFY(!model.itemAt(0));
    }

    void columnsReadTheRecord_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QVariant>("process");
        QTest::addColumn<QVariant>("stateText");
        QTest::newRow("waiting") << 0 << 0.0 << QVariant(0.0) << QVariant("Wait");
        QTest::newRow("running") << 1 << 42.5 << QVariant(42.5) << QVariant("Run");
        QTest::newRow("paused") << 2 << 17.0 << QVariant(17.0) << QVariant("Pause");
        QTest::newRow("cancelled") << 3 << 8.0 << QVariant(8.0) << QVariant("Cancel");
        QTest::newRow("error") << 4 << 9.0 << QVariant(9.0) << QVariant("Error");
        // State 5 overrides the stored progress: a record left at 40.0 still reads 100.
        QTest::newRow("finished below 100") << 5 << 40.0 << QVariant(100) << QVariant("Finished");
        // State 9 has no text, so the last column gives an invalid QVariant, while the progress of
        // 12.0 is still passed through.
        QTest::newRow("unknown state") << 9 << 12.0 << QVariant(12.0) << QVariant();
    }
    void columnsReadTheRecord() {
        QFETCH(int, state);
        QFETCH(double, progress);
        QFETCH(QVariant, process);
        QFETCH(QVariant, stateText);
        FakeConverter converter;
        AVBased::ConvertTaskInfo info;
        info.state = state;
        info.progress = progress;
        ConversionItemModel model;
        // Needed before the reads below: without a converter the row would read 100 and "Finished"
        // whatever its state.
        model.setConverter(&converter);
        // It takes index 0, which puts the row under test at index 1.
        model.append(new ConversionItem);  // a row without a record
        model.append(rowWith(&info, "b.mp4"));
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(!model.data(model.index(0, 1)).isValid());
        // The number shown counts from one, so index 1 reads 2.
        QCOMPARE(model.data(model.index(1, 0)), QVariant(2));
        QCOMPARE(model.data(model.index(1, 1)), QVariant("b.mp4"));
        QCOMPARE(model.data(model.index(1, 2)), process);
        QCOMPARE(model.data(model.index(1, 3)), stateText);
        // Only a failed task's row has a tool tip: why it failed.
        QCOMPARE(model.data(model.index(1, 1), Qt::ToolTipRole).isValid(),
                 state == AVBased::CONVERT_TASK_ERROR);
        // The table is flat: a cell has no children, so an index below one is invalid and its row
        // count is 0.
        QVERIFY(!model.index(0, 0, model.index(1, 0)).isValid());
        QCOMPARE(model.rowCount(model.index(1, 0)), 0);
        QVERIFY(!model.parent(model.index(1, 0)).isValid());
        QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsEnabled);
        QVERIFY(model.flags(model.index(1, 1)) & Qt::ItemIsSelectable);
    }

    void withoutConverterEveryRowReadsFinished() {
        AVBased::ConvertTaskInfo info;
        info.state = AVBased::CONVERT_TASK_RUNNING;
        info.progress = 30.0;
        // No setConverter() here, so a record that says running at 30.0 must still read as
        // finished.
        ConversionItemModel model;
        model.append(rowWith(&info, "a.mp4"));
        QCOMPARE(model.data(model.index(0, 2)), QVariant(100));
        QCOMPARE(model.data(model.index(0, 3)), QVariant("Finished"));
    }

    void barValueOfTheProgressColumn_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("value");
        // 100 itself stays a full bar and does not wrap to 0.
        QTest::newRow("exactly 100") << 100.0 << 1 << 100;
        QTest::newRow("137.5 wraps") << 137.5 << 1 << 37;
        // Whole hundreds are dropped: 250 leaves 50, as 137.5 leaves 37 once its fraction is cut.
        QTest::newRow("250 wraps") << 250.0 << 1 << 50;
        // Cut, not rounded, so the bar cannot look full just before the end.
        QTest::newRow("fraction cut") << 99.9 << 1 << 99;
        QTest::newRow("negative keeps its sign") << -12.0 << 1 << -12;
        // The state is decided before the progress: 5 gives 100 even at 40.0.
        QTest::newRow("finished whatever the progress") << 40.0 << 5 << 100;
    }
    void barValueOfTheProgressColumn() {
        QFETCH(double, progress);
        QFETCH(int, state);
        QFETCH(int, value);
        QCOMPARE(ConversionTaskDelegate::barValue(progress, state), value);
    }

    void delegateDrawsABarOnlyForRowsWithARecord() {
        AVBased::ConvertTaskInfo info;
        info.state = AVBased::CONVERT_TASK_RUNNING;
        info.progress = 60.0;
        ConversionItemModel model;
        model.append(new ConversionItem);
        model.append(rowWith(&info, "a.mp4"));
        ConversionTaskDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 24);
        // Paints the progress cell, column 2, of one row onto a fresh white image, so that two
        // results can be compared pixel by pixel.
        auto paintCell = [&](int row) {
            QImage image(200, 24, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(row, 2));
            // The returned image is formed while painter still exists, so painting has to end
            // first.
            painter.end();
            return image;
        };
        // Same size and format as in paintCell, because QImage equality takes both into account.
        QImage blank(200, 24, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        QCOMPARE(paintCell(0), blank);
        // Asks for some difference from blank and leaves the look of the bar open.
        QVERIFY(paintCell(1) != blank);
    }

    void rowsKeepTheirLastValues() {
        AVBased::ConvertTaskInfo info;
        info.state = AVBased::CONVERT_TASK_FINISHED;
        info.progress = 100.0;
        info.bytesWritten = 1234;
        info.duration = 2.0;
        ConversionItemModel model;
        model.append(rowWith(&info, "a.mp4"));
        model.keepFinalInfo();
        ConversionItem* row = model.itemAt(0);
        // The row now points at a record of its own, no longer at the caller's.
        QVERIFY(row->taskInfo != &info);
        QVERIFY(row->keepsFinalInfo());
        // Changed after the values were kept: a row still reading info would now show the error
        // and -1.0.
        info.state = AVBased::CONVERT_TASK_ERROR;
        info.progress = -1.0;
        QCOMPARE(row->taskInfo->state.load(), int(AVBased::CONVERT_TASK_FINISHED));
        QCOMPARE(row->taskInfo->progress.load(), 100.0);
        QCOMPARE(row->taskInfo->bytesWritten.load(), int64_t(1234));
        QCOMPARE(row->taskInfo->duration.load(), 2.0);
        // A second call keeps the values it already holds.
        model.keepFinalInfo();
        // Copying from info again would have brought in the error state set above.
        QCOMPARE(row->taskInfo->state.load(), int(AVBased::CONVERT_TASK_FINISHED));
    }

    void clearDestroysRowsAndTheirTimelineFiles() {
        ConversionItemModel model;
        auto* row = new ConversionItem;
        row->timelineFile = std::make_unique<TarvoBased::CTmpFile>(".seix");
        // Ties the file on disk to its object, so destroying the row's timelineFile removes it.
        row->timelineFile->SetAutoDelete(true);
        // Copied now because clear() destroys the row, after which it can't be asked for its path.
        const QString path = row->timelineFilePath();
        QVERIFY(path.endsWith(".seix"));
        QVERIFY(QFileInfo::exists(path));
        model.append(row);
        model.append(new ConversionItem);
        // A row that was given no timeline file answers with an empty path.
        QCOMPARE(model.itemAt(1)->timelineFilePath(), QString());
        // Attached after the appends, so the count covers clear() alone: one reset for both rows
        // together.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.clear();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.count(), 0);
        QVERIFY(!QFileInfo::exists(path));
    }
};

CONVERSION_WINDOW_TEST(ConversionModelTest)
#include "ConversionModelTest.moc"
