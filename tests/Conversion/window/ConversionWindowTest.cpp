// The conversion window's life cycle over a converter double: start, pause,
// continue, the poll's texts, completion with its announcements and the
// shut-down option, confirmation, cancel and clearing through the stop
// thread, closing while a batch runs, a converter that refuses to start,
// the keep-awake lock, a language change in the middle of a batch, and the
// folders its tasks write into noted with the run.
#include <QApplication>
#include <QCheckBox>
#include <cmath>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <thread>

#include "AVBased/timeline.h"
#include "ConversionTaskDelegate.h"
#include "EngineHandles.h"
#include "FakeConverter.h"
#include "FakeLogind.h"
#include "MyWidgetTitleBar.h"
#include "TarvoRuntime.h"
#include "WindowFixtures.h"
#include "WindowKit.h"
#include "WindowTestRegistry.h"

using namespace WindowKit;

namespace {

// Marks every text it translates, so that a retranslated widget shows.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char*, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

class ConversionWindowTest : public QObject {
    Q_OBJECT

    WindowFixtures::ManagerPtr manager;
    std::unique_ptr<FakeConverter> fake;
    std::unique_ptr<ConversionDialog> dialog;

    // A window set up over a fresh converter double with rows tasks.
    void makeBatch(int rows) {
        dialog.reset();
        fake = std::make_unique<FakeConverter>();
        FakeConverter::install(fake.get());
        dialog = std::make_unique<ConversionDialog>(nullptr);
        dialog->setCpuCoreCount(2);
        dialog->setMaxProcessCount(1);
        dialog->ClearTasks();
        QVERIFY(dialog->SetupConversion(manager.get(), true));
        QVERIFY(dialog->SetupConversion(manager.get(), false));
        for (int i = 0; i < rows; ++i) {
            QVERIFY(dialog->AddTask(nullptr, "DVD", QString("/discs/%1").arg(i),
                                    QString("/out/disc%1").arg(i)));
        }
        dialog->EndAdd();
        dialog->show();
    }

    // A timeline record of a one-second clip, as the dispatch fills one
    // (its url held by recordUrl); false when the clip cannot be made.
    QByteArray recordUrl;
    bool clipRecord(AVBased::SEItemInfo& record) {
        recordUrl = WindowFixtures::smallClip(1).toUtf8();
        record.url = recordUrl.constData();
        return !recordUrl.isEmpty();
    }

    void start() { dialog->on_startButton_clicked(); }
    QToolButton* startButton() { return child<QToolButton>(dialog.get(), "startButton"); }
    QToolButton* cancelButton() { return child<QToolButton>(dialog.get(), "cancelButton"); }

private slots:
    void initTestCase() {
        manager = WindowFixtures::avManager();
        QVERIFY(manager);
    }

    void cleanup() {
        dialog.reset();
        FakeConverter::install(nullptr);
        fake.reset();
    }

    void setupGivesTheCountsAndAddingNamesTheRows() {
        makeBatch(2);
        QCOMPARE(fake->cpuCores, 2);
        QCOMPARE(fake->maxProcesses, 1);
        QCOMPARE(dialog->taskCount(), 2);
        QCOMPARE(model(dialog.get())->data(model(dialog.get())->index(1, 1)), QVariant("disc1"));
        QCOMPARE(dialog->timelineFilePath(0), QByteArray());
        QCOMPARE(dialog->timelineFilePath(7), QByteArray());
        fake->maxProcesses = 0;
        dialog->applyMaxProcessCount(1);
        QCOMPARE(fake->maxProcesses, 0);
        dialog->applyMaxProcessCount(3);
        QCOMPARE(fake->maxProcesses, 3);
        QVERIFY(!dialog->SetupConversion(nullptr, false));
        QCOMPARE(fake->freeCalls.load(), 0);
        // The next set-up lets this converter go.
        QVERIFY(dialog->SetupConversion(manager.get(), true));
        QCOMPARE(fake->freeCalls.load(), 1);
    }

    void pollShowsProgressSpeedTimeLeftAndSize() {
        makeBatch(2);
        start();
        QCOMPARE(startButton()->text(), QString("Pause"));
        QCOMPARE(startButton()->toolTip(), QString("Click to pause"));
        AVBased::ConvertTaskInfo& a = fake->record(0);
        a.state = AVBased::CONVERT_TASK_RUNNING;
        a.progress = 50.0;
        a.elapsed = 2.5;
        a.duration = 10.0;
        a.bytesWritten = 1536;
        AVBased::ConvertTaskInfo& b = fake->record(1);
        b.state = AVBased::CONVERT_TASK_ERROR;
        b.progress = 10.0;
        b.bytesWritten = 999999;
        // Before the batch shows a pace of its own: the converter's estimate.
        a.timeLeft = 2000.0;
        QTRY_COMPARE(text(dialog.get(), "timeLeftLabel"), QString("00:00:02"));
        QCOMPARE(text(dialog.get(), "totalSizeLabel"), QString("1.50 KB"));
        // The failed row is out of the sum but still divides: 50 / 2.
        QCOMPARE(child<QProgressBar>(dialog.get(), "progressBar")->value(), 25);
        QCOMPARE(model(dialog.get())->data(model(dialog.get())->index(1, 3)), QVariant("Error"));
    }

    void timeLeftFollowsThePaceOfRunningTimeOnly() {
        // Two tasks of 10 media seconds, the first converted at 1 media
        // second per second of running time; the window's clock is the
        // test's own and moves only when told.
        makeBatch(2);
        qint64 now = 5000000;
        dialog->setRunningClockSource([&now] { return now; });
        AVBased::ConvertTaskInfo& a = fake->record(0);
        AVBased::ConvertTaskInfo& b = fake->record(1);
        a.duration = 10.0;
        b.duration = 10.0;
        a.timeLeft = 999000.0;  // the converter's guess, until a pace is known
        a.state = AVBased::CONVERT_TASK_RUNNING;
        double ran = 0.0;
        // Runs on for seconds, converting as much media, polling twice a
        // second; the time left shown after the last poll.
        const auto runFor = [&](double seconds) {
            for (int step = 0; step < seconds * 2; ++step) {
                now += 500;
                ran += 0.5;
                a.progress = ran * 10.0;
                a.elapsed = ran;
                QVERIFY(QMetaObject::invokeMethod(dialog.get(), "OnUpdate"));
            }
        };
        start();
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "OnUpdate"));
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("00:16:39"));
        runFor(4);
        // 16 media seconds left at 1 per second.
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("00:00:16"));

        // Paused for half a minute: nothing converts and the time does not
        // count as running time.
        start();
        QCOMPARE(startButton()->text(), QString("Continue"));
        now += 30000;
        start();
        QCOMPARE(startButton()->text(), QString("Pause"));
        runFor(2);
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("00:00:14"));
    }

    void failedTasksSayWhy() {
        makeBatch(2);
        start();
        AVBased::ConvertTaskInfo& a = fake->record(0);
        a.state = AVBased::CONVERT_TASK_FINISHED;
        a.progress = 100.0;
        AVBased::ConvertTaskInfo& b = fake->record(1);
        b.progress = 30.0;
        b.failure = AVBased::CONVERT_FAILURE_DISK_FULL;
        std::strcpy(b.failureReason, "Cannot write \"/out/disc1\": No space left on device");
        b.state = AVBased::CONVERT_TASK_ERROR;
        ConversionItemModel* rows = model(dialog.get());
        QTRY_COMPARE(rows->data(rows->index(1, 3)), QVariant("Error: disk full"));
        const QString why =
            "The disk is full: free some space or choose another output folder.\n"
            "Cannot write \"/out/disc1\": No space left on device";
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(rows->data(rows->index(1, column), Qt::ToolTipRole).toString(), why);
        }
        QVERIFY(!rows->data(rows->index(0, 3), Qt::ToolTipRole).isValid());

        // The end: the bar full, a summary with the reasons beside it.
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        QCOMPARE(child<QProgressBar>(dialog.get(), "progressBar")->value(), 100);
        auto* summary = child<QLabel>(dialog.get(), "failureLabel");
        QVERIFY(summary->isVisible());
        QCOMPARE(summary->text(), QString("1 of 2 tasks failed. Point at a task to see why."));
        QCOMPARE(summary->toolTip(), "disc1: " + why);

        // The same in Chinese.
        QTranslator chinese;
        QVERIFY(chinese.load(WindowFixtures::binFolder() + "/languages/Language_zh_CN.qm"));
        QApplication::installTranslator(&chinese);
        QCOMPARE(rows->data(rows->index(1, 3)), QVariant(QString::fromUtf8("错误：磁盘已满")));
        QVERIFY(rows->data(rows->index(1, 3), Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString::fromUtf8("磁盘已满：请释放空间或选择其他输出文件夹。")));
        QTRY_COMPARE(summary->text(),
                     QString::fromUtf8("2 个任务中有 1 个失败。将鼠标指向任务可查看原因。"));
        QApplication::removeTranslator(&chinese);

        // The rows keep why after the converter let them go; confirming
        // empties the summary for the next batch.
        startButton()->click();
        QVERIFY(rows->itemAt(1)->keepsFinalInfo());
        QCOMPARE(rows->itemAt(1)->failure(), int(AVBased::CONVERT_FAILURE_DISK_FULL));
        QCOMPARE(rows->itemAt(1)->failureDetail(),
                 QString("Cannot write \"/out/disc1\": No space left on device"));
        makeBatch(1);
        QVERIFY(!child<QLabel>(dialog.get(), "failureLabel")->isVisible());
    }

    // However the tasks ended, the total bar is full once the batch is over,
    // and not before; what failed is told beside it.
    void theTotalBarIsFullAtTheEnd_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("every task finished") << 3 << 0 << 0;
        QTest::newRow("5 of 11 failed") << 11 << 5 << 0;
        QTest::newRow("every task failed") << 2 << 2 << 0;
        QTest::newRow("one cancelled, one failed") << 4 << 1 << 1;
    }
    void theTotalBarIsFullAtTheEnd() {
        QFETCH(int, rows);
        QFETCH(int, failed);
        QFETCH(int, cancelled);
        makeBatch(rows);
        start();
        // The last row still runs: the bar shows what is done.
        for (int row = 0; row < rows - 1; ++row) {
            AVBased::ConvertTaskInfo& info = fake->record(row);
            info.progress = 100.0;
            info.state = AVBased::CONVERT_TASK_FINISHED;
        }
        fake->record(rows - 1).state = AVBased::CONVERT_TASK_RUNNING;
        auto* bar = child<QProgressBar>(dialog.get(), "progressBar");
        const int running = 100 * (rows - 1) / rows;
        QTRY_COMPARE(bar->value(), running);
        // Then the batch ends, failed and cancelled rows among them.
        for (int row = 0; row < rows; ++row) {
            AVBased::ConvertTaskInfo& info = fake->record(row);
            if (row < failed) {
                info.progress = 40.0;
                info.state = AVBased::CONVERT_TASK_ERROR;
            } else if (row < failed + cancelled) {
                info.progress = 10.0;
                info.state = AVBased::CONVERT_TASK_CANCELLED;
            } else {
                info.progress = 100.0;
                info.state = AVBased::CONVERT_TASK_FINISHED;
            }
        }
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        QVERIFY2(bar->value() == 100,
                 qPrintable(QString("the window reads \"Completed\" with the total at %1 %")
                                .arg(bar->value())));
        auto* summary = child<QLabel>(dialog.get(), "failureLabel");
        if (failed == 0) {
            QVERIFY2(summary->isHidden(), qPrintable(summary->text()));
        } else {
            QVERIFY(summary->isVisible());
            QCOMPARE(summary->text(), QString("%1 of %2 tasks failed. Point at a task to see why.")
                                          .arg(failed)
                                          .arg(rows));
        }
    }

    void completionAnnouncesAndWaitsForTheConfirmingClick() {
        makeBatch(1);
        QSignalSpy noise(dialog.get(), &ConversionDialog::MakeNoise);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QSignalSpy shutDown(dialog.get(), &ConversionDialog::ShutDownComputer);
        start();
        fake->record(0).state = AVBased::CONVERT_TASK_FINISHED;
        fake->record(0).progress = 100.0;
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        QCOMPARE(startButton()->toolTip(), QString("Click to confirm"));
        QVERIFY(startButton()->isEnabled());
        QVERIFY(!cancelButton()->isEnabled());
        QCOMPARE(child<QProgressBar>(dialog.get(), "progressBar")->value(), 100);
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("00:00:00"));
        QCOMPARE(noise.count(), 1);
        QCOMPARE(noise.at(0).at(0).toString(), QString("Complete"));
        QCOMPARE(shutDown.count(), 0);
        QTest::qWait(700);
        QCOMPARE(noise.count(), 1);  // the poll has stopped
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog->isVisible());

        startButton()->click();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(startButton()->text(), QString("Start"));
        QTRY_COMPARE(fake->removeCalls.load(), 1);
    }

    void shutDownOptionConfirmsBeforeAskingAndAnnouncing() {
        makeBatch(0);
        // A timeline row, whose file the confirmation deletes.
        const QString clip = WindowFixtures::smallClip(1);
        QVERIFY(!clip.isEmpty());
        EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        WindowFixtures::ProfilePtr profile = WindowFixtures::mp4Profile();
        QVERIFY(importer && profile);
        const QByteArray url = clip.toUtf8();
        AVBased::SEItemInfo record;
        record.url = url.constData();
        QVERIFY(dialog->AddConversionItem(importer.get(), &record, 1.0, "/out/a.mp4", profile.get(),
                                          true, false, 0.0));
        const QString timeline = QString::fromUtf8(dialog->timelineFilePath(0));
        QVERIFY(QFileInfo::exists(timeline));
        dialog->EndAdd();

        QStringList order;
        connect(dialog.get(), &QDialog::accepted, [&] { order << "accepted"; });
        connect(dialog.get(), &ConversionDialog::ShutDownComputer, [&] {
            order << QString("ShutDownComputer timeline %1")
                         .arg(QFileInfo::exists(timeline) ? "kept" : "deleted");
        });
        connect(dialog.get(), &ConversionDialog::MakeNoise,
                [&](QString name) { order << "MakeNoise " + name; });
        child<QCheckBox>(dialog.get(), "cbShutDown")->setChecked(true);
        start();
        fake->pending = false;
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, QStringList({"accepted", "ShutDownComputer timeline deleted",
                                     "MakeNoise Complete"}));
        QVERIFY(!dialog->isVisible());
    }

    void refusedStartIsToldAndTheWindowStaysStartable() {
        makeBatch(1);
        fake->startResult = false;
        BoxAnswerer answerer(QMessageBox::Ok);
        start();
        QCOMPARE(answerer.texts, QStringList{"The conversion could not be started."});
        QCOMPARE(startButton()->text(), QString("Start"));
        QVERIFY(cancelButton()->isEnabled());
        QTest::qWait(700);
        // No poll runs for a batch that never started.
        QCOMPARE(text(dialog.get(), "timeElapseLabel"), QString("00:00:00"));
        // A second try that works goes on as usual.
        fake->startResult = true;
        start();
        QCOMPARE(startButton()->text(), QString("Pause"));
        QCOMPARE(fake->startCalls.load(), 2);
    }

    // Whether the window's 500 ms poll is running.
    bool polling() {
        for (QTimer* timer : dialog->findChildren<QTimer*>()) {
            if (timer->interval() == 500 && timer->isActive()) {
                return true;
            }
        }
        return false;
    }

    void pauseStopsThePollAndTheElapsedTimeCountsThePausedSpan() {
        // A pause stops the poll: the labels stand as the pause left them.
        // The time elapsed counts from the first start, paused spans
        // included, so the first poll after continuing shows the pause
        // counted in. The window's clock is the test's own and moves only
        // when told; the window's own poll has to show each new value.
        makeBatch(1);
        qint64 now = 7000000;
        dialog->setRunningClockSource([&now] { return now; });
        const auto elapsed = [this] { return text(dialog.get(), "timeElapseLabel"); };
        AVBased::ConvertTaskInfo& task = fake->record(0);
        task.state = AVBased::CONVERT_TASK_RUNNING;
        task.duration = 10.0;
        start();
        QVERIFY(polling());
        now += 1500;
        task.bytesWritten = 2048;
        QTRY_COMPARE_WITH_TIMEOUT(elapsed(), QString("00:00:01"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog.get(), "totalSizeLabel"), QString("2.00 KB"), 10000);
        dialog->slt_pauseTask();
        QCOMPARE(fake->pauseCalls.load(), 1);
        QCOMPARE(startButton()->text(), QString("Continue"));
        QCOMPARE(startButton()->toolTip(), QString("Click to Continue"));
        QVERIFY(!polling());
        // Paused for half a minute while what was in flight settles: nothing
        // on the labels moves (a poll would have come every half second).
        now += 30000;
        task.bytesWritten = 4096;
        QTest::qWait(1200);
        QCOMPARE(elapsed(), QString("00:00:01"));
        QCOMPARE(text(dialog.get(), "totalSizeLabel"), QString("2.00 KB"));
        start();  // continue
        QCOMPARE(startButton()->text(), QString("Pause"));
        QVERIFY(polling());
        // The pause is counted in.
        QTRY_COMPARE_WITH_TIMEOUT(elapsed(), QString("00:00:31"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(text(dialog.get(), "totalSizeLabel"), QString("4.00 KB"), 10000);
        now += 1000;
        QTRY_COMPARE_WITH_TIMEOUT(elapsed(), QString("00:00:32"), 10000);
        // Pressing while it runs pauses.
        start();
        QCOMPARE(startButton()->text(), QString("Continue"));
        QCOMPARE(fake->pauseCalls.load(), 2);
        QVERIFY(!polling());
        now += 2000;
        // The end stops the count.
        start();
        fake->pending = false;
        QTRY_COMPARE_WITH_TIMEOUT(startButton()->text(), QString("Completed"), 10000);
        QCOMPARE(elapsed(), QString("00:00:34"));
        QVERIFY(!polling());
        now += 5000;
        QTest::qWait(700);
        QCOMPARE(elapsed(), QString("00:00:34"));
    }

    void keepAwakeLockIsHeldFromTheFirstPollToTheEndOfTheBatch() {
        // The poll takes the lock; a pause keeps it (the batch is not over),
        // completion and cancel let it go.
        FakeLogindManager* logind = FakeSystemBus::logind();
        if (logind == nullptr) {
            QSKIP("no private D-Bus bus (dbus-daemon missing)");
        }
        makeBatch(1);
        const int before = logind->inhibitCalls.load();
        start();
        QTRY_COMPARE(logind->inhibitCalls.load(), before + 1);
        QVERIFY(!logind->lastLockReleased());
        dialog->slt_pauseTask();
        QTest::qWait(700);
        QVERIFY(!logind->lastLockReleased());
        start();
        QTest::qWait(700);
        QCOMPARE(logind->inhibitCalls.load(), before + 1);
        QVERIFY(!logind->lastLockReleased());
        cancelButton()->click();
        QTRY_VERIFY(logind->lastLockReleased());

        makeBatch(1);
        start();
        QTRY_COMPARE(logind->inhibitCalls.load(), before + 2);
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        QTRY_VERIFY(logind->lastLockReleased());
    }

    void closingWhileConvertingAsksLikeCancel() {
        makeBatch(2);
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        start();
        auto* close = dialog->titleBar()->findChild<QToolButton*>("closeButton");
        QVERIFY(close);
        {
            BoxAnswerer no(QMessageBox::No);
            close->click();
            QCOMPARE(no.texts.size(), 1);
            QVERIFY(no.texts.at(0).contains("Do you want to cancel it?"));
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(startButton()->text(), QString("Pause"));
        QCOMPARE(dialog->taskCount(), 2);
        QCOMPARE(fake->stopCalls.load(), 0);
        {
            BoxAnswerer yes(QMessageBox::Yes);
            close->click();
            QCOMPARE(yes.texts.size(), 1);
        }
        QVERIFY(!dialog->isVisible());
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(dialog->taskCount(), 0);
        QCOMPARE(startButton()->text(), QString("Start"));
        QTRY_COMPARE(fake->removeCalls.load(), 1);

        // Idle, the window just closes.
        dialog->show();
        {
            BoxAnswerer none(QMessageBox::Yes);
            close->click();
            QVERIFY(none.texts.isEmpty());
        }
        QVERIFY(!dialog->isVisible());

        // The program closing a running batch cancels it: nothing goes on
        // unseen.
        makeBatch(1);
        start();
        BoxAnswerer none(QMessageBox::No);
        dialog->close();
        QVERIFY(none.texts.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->taskCount(), 0);
        QTRY_COMPARE(fake->removeCalls.load(), 1);
    }

    void stopThreadStopsAndRemovesOffTheGuiThread() {
        makeBatch(2);
        start();
        QTest::qWait(600);
        dialog->ClearTasks();
        QCOMPARE(dialog->taskCount(), 0);
        QCOMPARE(startButton()->text(), QString("Start"));
        QCOMPARE(text(dialog.get(), "timeElapseLabel"), QString("00:00:00"));
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("N/A"));
        QCOMPARE(text(dialog.get(), "totalSizeLabel"), QString("0 B"));
        QTRY_COMPARE(fake->removeCalls.load(), 1);
        QCOMPARE(fake->stopCalls.load(), 1);
        QVERIFY(fake->stoppedBeforeRemoved.load());
        std::lock_guard<std::mutex> lock(fake->threadsMutex);
        QVERIFY(fake->stopThread != std::this_thread::get_id());
        QVERIFY(fake->removeThread != std::this_thread::get_id());
    }

    void rowsNeverReadARecordAfterItsTaskWasRemoved() {
        makeBatch(1);
        start();
        AVBased::ConvertTaskInfo& info = fake->record(0);
        info.state = AVBased::CONVERT_TASK_FINISHED;
        info.progress = 100.0;
        info.bytesWritten = 777;
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        startButton()->click();  // confirm: the stop thread removes the tasks
        QTRY_COMPARE(fake->removeCalls.load(), 1);
        QCOMPARE(info.progress.load(), -4321.0);  // the double scribbled on it

        ConversionItem* row = model(dialog.get())->itemAt(0);
        QVERIFY(row != nullptr && row->taskInfo != &info);
        QCOMPARE(row->taskInfo->state.load(), int(AVBased::CONVERT_TASK_FINISHED));
        QCOMPARE(row->taskInfo->bytesWritten.load(), int64_t(777));
        QCOMPARE(ConversionTaskDelegate::barValue(row->taskInfo->progress.load(),
                                                  row->taskInfo->state.load()),
                 100);
        QCOMPARE(model(dialog.get())->data(model(dialog.get())->index(0, 3)), QVariant("Finished"));
        // Releasing the converter leaves the rows readable too.
        QVERIFY(dialog->SetupConversion(manager.get(), true));
        QCOMPARE(fake->freeCalls.load(), 1);
        QCOMPARE(row->taskInfo->bytesWritten.load(), int64_t(777));
    }

    void languageChangeKeepsWhatTheBatchShows() {
        makeBatch(1);
        start();
        fake->record(0).bytesWritten = 2048;
        QTRY_COMPARE(text(dialog.get(), "totalSizeLabel"), QString("2.00 KB"));
        MarkingTranslator marking;
        QApplication::installTranslator(&marking);
        QTRY_COMPARE(dialog->windowTitle(), QString("~Conversion"));
        QCOMPARE(text(dialog.get(), "cancelButton"), QString("~Cancel"));
        QCOMPARE(startButton()->text(), QString("~Pause"));
        QCOMPARE(text(dialog.get(), "totalSizeLabel"), QString("2.00 KB"));
        QCOMPARE(text(dialog.get(), "timeLeftLabel"), QString("~N/A"));
        QApplication::removeTranslator(&marking);
        QTRY_COMPARE(startButton()->text(), QString("Pause"));
    }

    // Only conversions added under the Overwrite rule may replace a file at
    // their name; a disc copy never does. A finished row shows, and gives,
    // the name its output was written under (another when a file took the
    // asked one), also once the rows keep their last values.
    void rowsTellTheNameTheOutputWasWrittenUnder() {
        WindowFixtures::ProfilePtr profile = WindowFixtures::mp4Profile();
        QVERIFY(profile);
        makeBatch(1);
        dialog->setReplaceExisting(true);
        QVERIFY(dialog->AddTask(profile.get(), "DVD", "/discs/b", "/out/DISC"));
        QVERIFY(dialog->AddRemuxTask("/sources/a.mp4", "/out/a.mp4", 0, -1, profile.get(),
                                     nullptr));
        dialog->setReplaceExisting(false);
        QVERIFY(dialog->AddRemuxTask("/sources/b.mp4", "/out/b.mp4", 0, -1, profile.get(),
                                     nullptr));
        QCOMPARE(fake->addFlags, (std::vector<int>{0, 0, AVBased::CONVERT_TASK_REPLACE, 0}));
        dialog->EndAdd();
        start();
        ConversionItemModel* rows = model(dialog.get());
        for (int row : {2, 3}) {
            std::strcpy(fake->record(row).outputPath, row == 2 ? "/out/a.mp4" : "/out/b(0).mp4");
            fake->record(row).state = AVBased::CONVERT_TASK_FINISHED;
        }
        fake->record(1).state = AVBased::CONVERT_TASK_RUNNING;
        QCOMPARE(rows->data(rows->index(1, 1)), QVariant("DISC"));
        QCOMPARE(dialog->outputPath(1), QString("/out/DISC"));
        QCOMPARE(rows->data(rows->index(2, 1)), QVariant("a.mp4"));
        QCOMPARE(rows->data(rows->index(3, 1)), QVariant("b(0).mp4"));
        QCOMPARE(dialog->outputPath(3), QString("/out/b(0).mp4"));
        QCOMPARE(dialog->outputPath(9), QString());
        fake->record(0).state = AVBased::CONVERT_TASK_FINISHED;
        fake->record(1).state = AVBased::CONVERT_TASK_FINISHED;
        fake->pending = false;
        QTRY_COMPARE(startButton()->text(), QString("Completed"));
        startButton()->click();  // confirm: the stop thread removes the tasks
        QTRY_COMPARE(fake->removeCalls.load(), 1);
        QCOMPARE(rows->data(rows->index(3, 1)), QVariant("b(0).mp4"));
        QCOMPARE(dialog->outputPath(3), QString("/out/b(0).mp4"));
    }

    // A row whose task finished under another name than its destination
    // tells it once, (destination, name written): at the poll that sees it,
    // before the end of the batch is announced, or when the batch is
    // cancelled before a poll saw it. Rows written as asked or still running
    // tell nothing.
    void rowsWrittenUnderAnotherNameTellItOnce() {
        WindowFixtures::ProfilePtr profile = WindowFixtures::mp4Profile();
        QVERIFY(profile);
        const auto finish = [&](int row, const char* written) {
            std::strcpy(fake->record(row).outputPath, written);
            fake->record(row).state = AVBased::CONVERT_TASK_FINISHED;
        };
        QStringList told;
        for (const bool cancelled : {false, true}) {
            makeBatch(0);
            for (const char* name : {"/out/a.mp4", "/out/b.mp4", "/out/c.mp4"}) {
                QVERIFY(
                    dialog->AddRemuxTask("/sources/x.mp4", name, 0, -1, profile.get(), nullptr));
            }
            dialog->EndAdd();
            told.clear();
            connect(dialog.get(), &ConversionDialog::outputFilePathChanged,
                    [&](const QString& from, const QString& to) { told << from + " > " + to; });
            connect(dialog.get(), &ConversionDialog::MakeNoise,
                    [&](const QString& name) { told << name; });
            start();
            finish(0, "/out/a.mp4");
            finish(1, "/out/b(0).mp4");
            fake->record(2).state = AVBased::CONVERT_TASK_RUNNING;
            if (cancelled) {
                cancelButton()->click();
                QCOMPARE(told, QStringList({"/out/b.mp4 > /out/b(0).mp4"}));
                continue;
            }
            QTRY_COMPARE(told, QStringList({"/out/b.mp4 > /out/b(0).mp4"}));
            finish(2, "/out/c(1).mp4");
            fake->pending = false;
            QTRY_COMPARE(startButton()->text(), QString("Completed"));
            startButton()->click();  // confirm: the rows keep their records
            QTRY_COMPARE(fake->removeCalls.load(), 1);
            QCOMPARE(told, QStringList({"/out/b.mp4 > /out/b(0).mp4", "/out/c.mp4 > /out/c(1).mp4",
                                        "Complete"}));
        }
    }

    void addOperationsReportTheirFailures() {
        WindowFixtures::ProfilePtr profile = WindowFixtures::mp4Profile();
        QVERIFY(profile);
        AVBased::SEItemInfo record;
        QVERIFY(clipRecord(record));

        // Before any set-up.
        ConversionDialog bare(nullptr);
        QVERIFY(!bare.AddConversionItem(nullptr, &record, 1, "/out/a.mp4", profile.get(), true,
                                        false, 0));
        QCOMPARE(GetTarvoException()->GetCode(), 10021019);
        QCOMPARE(QByteArray(GetTarvoException()->GetMessage()),
                 QByteArray("setupConversion first"));

        makeBatch(0);
        EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        QVERIFY(timeline);

        struct BadCall {
            const char* name;
            AVBased::IProfile* profile;
            AVBased::SEItemInfo* record;
            const char* destination;
        };
        AVBased::SEItemInfo noUrl;
        const BadCall bad[] = {{"null profile", nullptr, &record, "/out/a.mp4"},
                               {"null record", profile.get(), nullptr, "/out/a.mp4"},
                               {"null url", profile.get(), &noUrl, "/out/a.mp4"},
                               {"null destination", profile.get(), &record, nullptr}};
        for (const BadCall& call : bad) {
            QVERIFY2(!dialog->AddConversionItem(importer.get(), call.record, 1, call.destination,
                                                call.profile, true, false, 0),
                     call.name);
            QVERIFY2(GetTarvoException()->GetCode() == 10021010, call.name);
            QCOMPARE(QByteArray(GetTarvoException()->GetMessage()),
                     QByteArray("Bad parameter for addConversionTask"));
        }
        QVERIFY(!dialog->AddConversionItem(nullptr, &record, 1, "/out/a.mp4", profile.get(), true,
                                           false, 0));
        QCOMPARE(GetTarvoException()->GetCode(), 10021008);
        QCOMPARE(QByteArray(GetTarvoException()->GetMessage()),
                 QByteArray("Get ISimpleEditTimeLine failed"));

        // An empty destination: false, the error object untouched, and the
        // timeline keeps no item.
        GetTarvoException()->Set(77, "earlier", 1, "here");
        QVERIFY(!dialog->AddConversionItem(importer.get(), &record, 1, "", profile.get(), true,
                                           false, 0));
        QCOMPARE(GetTarvoException()->GetCode(), 77);
        QVERIFY(!dialog->AddRemuxTask("/sources/a.mp4", "", 0, -1, profile.get(), nullptr));
        QCOMPARE(GetTarvoException()->GetCode(), 77);
        QCOMPARE(timeline->GetItemCount(), 0);
        QCOMPARE(dialog->taskCount(), 0);

        // The converter refuses: its own error when it set one.
        fake->refuseTasks = true;
        QVERIFY(
            !dialog->AddRemuxTask("/sources/a.mp4", "/out/a.mp4", 0, -1, profile.get(), nullptr));
        QCOMPARE(GetTarvoException()->GetCode(), 10021008);
        QCOMPARE(QByteArray(GetTarvoException()->GetMessage()), QByteArray("Can't AddTask"));
        fake->refuseCode = 4242;
        QVERIFY(!dialog->AddTask(profile.get(), "BD", "/discs/x", "/out/x"));
        QCOMPARE(GetTarvoException()->GetCode(), 4242);
        QVERIFY(!dialog->AddConversionItem(importer.get(), &record, 1, "/out/a.mp4", profile.get(),
                                           true, false, 0));
        QCOMPARE(GetTarvoException()->GetCode(), 4242);
        QCOMPARE(dialog->taskCount(), 0);
        // The refused task's item does not stay in the timeline.
        QCOMPARE(timeline->GetItemCount(), 0);
        fake->refuseTasks = false;
        QVERIFY(dialog->AddConversionItem(importer.get(), &record, 1, "/out/a.mp4", profile.get(),
                                          true, false, 0));
        QCOMPARE(timeline->GetItemCount(), 1);
    }

    void timelineRowsNarrowTheProfileAndKnowTheirLength() {
        makeBatch(0);
        const QString clip = WindowFixtures::smallClip(1);
        QVERIFY(!clip.isEmpty());
        EngineHandles::ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        QVERIFY(importer);
        const QByteArray url = clip.toUtf8();
        struct Case {
            const char* name;
            bool hasVideo;
            bool removeAudio;
            int trimStart;
            int trimEnd;
            double sourceLength;
            double sourceStart;
            int kind;
            double duration;
        };
        const Case cases[] = {
            {"audio and video, trimmed", true, false, 1000, 3500, 10, 0, 0, 2.5},
            {"no video: audio only", false, false, 0, -1, 10, 0, 1, 10},
            {"audio removed: video only", true, true, 2500, -1, 10, 1, 2, 9},
            {"length unknown", true, false, 0, -1, 0, 0, 0, 0},
        };
        int row = 0;
        for (const Case& c : cases) {
            WindowFixtures::ProfilePtr profile = WindowFixtures::mp4Profile();
            QVERIFY(profile);
            QVERIFY(importer->Reset(0));
            AVBased::SEItemInfo record;
            record.url = url.constData();
            record.trimStart = c.trimStart;
            record.trimEnd = c.trimEnd;
            QVERIFY2(
                dialog->AddConversionItem(importer.get(), &record, c.sourceLength, "/out/t.mp4",
                                          profile.get(), c.hasVideo, c.removeAudio, c.sourceStart),
                c.name);
            QVERIFY2(profile->GetFormat()->GetStreamKind() == c.kind, c.name);
            const ConversionItem* item = model(dialog.get())->itemAt(row);
            QVERIFY2(qFuzzyCompare(1.0 + item->duration, 1.0 + c.duration), c.name);
            QVERIFY(dialog->timelineFilePath(row).endsWith(".seix"));
            ++row;
        }
    }
};

CONVERSION_WINDOW_TEST(ConversionWindowTest)
#include "ConversionWindowTest.moc"
