// Real batches: the window sets up the converter library from the AV
// manager, tasks are added the way the dispatch adds them (edit timelines
// written after their task was added, a remux task with its time range), and
// the window runs them, pauses and continues, or cancels them.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "AVBased/timeline.h"
#include "ConversionWait.h"
#include "EngineHandles.h"
#include "FakeConverter.h"
#include "SteadyWait.h"
#include "WindowFixtures.h"
#include "WindowKit.h"
#include "WindowTestRegistry.h"

using namespace WindowKit;

namespace {

using EngineHandles::ImporterPtr;

// Output files (temporary ones included) left in a folder.
QStringList filesIn(const QString& folder) {
    // Hidden entries are listed too, so a temporary file with a leading dot cannot slip past the
    // checks on leftovers.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The AV manager is shared by all cases, while the window, importers, profiles and output folder
// belong to one case. A case calls newBatch, adds its tasks, starts the window through startShown
// and then follows it through the button text, the model and the files on disk.
class ConversionBatchTest : public QObject {
    Q_OBJECT

    WindowFixtures::ManagerPtr manager;
    std::unique_ptr<ConversionDialog> dialog;
    // The window is handed plain pointers to the importers and profiles, so the suite owns them
    // and keeps them until the window is gone.
    std::vector<ImporterPtr> importers;
    std::vector<WindowFixtures::ProfilePtr> profiles;
    std::unique_ptr<QTemporaryDir> out;

    // A fresh window with a converter set up; false when it could not be.
    bool newBatch(int cores, int processes) {
        // The core and process counts are set on the new window before its converter is set up.
        // Both set-up calls must succeed, and the second is skipped when the first fails.
        dialog = std::make_unique<ConversionDialog>(nullptr);
        dialog->setCpuCoreCount(cores);
        dialog->setMaxProcessCount(processes);
        out = std::make_unique<QTemporaryDir>();
        dialog->ClearTasks();
        return dialog->SetupConversion(manager.get(), true) &&
               dialog->SetupConversion(manager.get(), false);
    }

    // Gives each timeline task its own clone of the MP4 profile, or null when there is no base
    // profile. The list owns the clone and the caller only borrows it.
    AVBased::IProfile* taskProfile() {
        WindowFixtures::ProfilePtr base = WindowFixtures::mp4Profile();
        if (!base) {
            return nullptr;
        }
        profiles.emplace_back(base->Clone());
        return profiles.back().get();
    }

    // One task through its own edit timeline, written once the task is in.
    bool addTimelineTask(const QString& clip, double seconds, const QString& name) {
        const QString locator = WindowFixtures::sourceLocator(manager.get(), clip);
        AVBased::IProfile* profile = taskProfile();
        ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        if (locator.isEmpty() || profile == nullptr || !importer || !importer->Reset(0)) {
            return false;
        }
        // Held in a named variable because the record stores only a pointer into it, which must
        // stay valid during the call that adds the task.
        const QByteArray url = locator.toUtf8();
        AVBased::SEItemInfo record;
        record.url = url.constData();
        const QByteArray destination = (out->path() + "/" + name).toUtf8();
        // The count before adding is the index of the new task: with two tasks present, the third
        // gets row 2.
        const int row = dialog->taskCount();
        if (!dialog->AddConversionItem(importer.get(), &record, seconds, destination.constData(),
                                       profile, true, false, 0.0)) {
            return false;
        }
        // The timeline can be saved only now, because the window names its file by row and the row
        // exists only once the task has been added.
        auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        const bool saved = timeline && timeline->SaveToFile(dialog->timelineFilePath(row));
        // Kept even when saving failed, since the window already holds a task that was given this
        // importer.
        importers.push_back(std::move(importer));
        return saved;
    }

    // EndAdd closes the adding phase, so all tasks of a batch have to be in before this is called.
    void startShown() {
        dialog->EndAdd();
        dialog->show();
        dialog->on_startButton_clicked();
    }

    QString startText() { return text(dialog.get(), "startButton"); }
    // A missing row or task gives -1, which keeps the "greater than 0" waits from succeeding by
    // mistake.
    double progressOf(int row) {
        const ConversionItem* item = model(dialog.get())->itemAt(row);
        return item && item->taskInfo ? item->taskInfo->progress.load() : -1.0;
    }

private slots:
    // Runs once before the cases. If one of the checks fails, Qt Test runs none of them.
    void initTestCase() {
        FakeConverter::install(nullptr);
        manager = WindowFixtures::avManager();
        QVERIFY(manager);
        QVERIFY(WindowFixtures::mp4Profile());
    }

    // Runs after each case, failed ones included. The window goes first because it was given
    // pointers to the importers and profiles, and the output folder goes last.
    void cleanup() {
        dialog.reset();
        importers.clear();
        profiles.clear();
        out.reset();
    }

    void threeTasksRunToCompletedWithTheirOutputs() {
        QVERIFY(newBatch(2, 2));
        const QString a = WindowFixtures::smallClip(2);
        const QString b = WindowFixtures::smallClip(1);
        const QString c = WindowFixtures::smallClip(1.5);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
        QVERIFY(addTimelineTask(a, 2, "first.mp4"));
        QVERIFY(addTimelineTask(b, 1, "second.mp4"));
        QVERIFY(addTimelineTask(c, 1.5, "third.mp4"));
        QCOMPARE(dialog->taskCount(), 3);
        // Read while the rows still exist, so that the deletion of the files can be checked after
        // the batch has been closed.
        const QStringList timelines{QString::fromUtf8(dialog->timelineFilePath(0)),
                                    QString::fromUtf8(dialog->timelineFilePath(1)),
                                    QString::fromUtf8(dialog->timelineFilePath(2))};
        QSignalSpy noise(dialog.get(), &ConversionDialog::MakeNoise);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);

        startShown();
        QCOMPARE(startText(), QString("Pause"));
        VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog.get(), 120000));
        // One sound for the whole batch, not one for each of its three tasks.
        QCOMPARE(noise.count(), 1);
        QCOMPARE(child<QProgressBar>(dialog.get(), "progressBar")->value(), 100);
        QVERIFY(text(dialog.get(), "totalSizeLabel").endsWith(" KB") ||
                text(dialog.get(), "totalSizeLabel").endsWith(" MB"));
        ConversionItemModel* rows = model(dialog.get());
        const QStringList names{"first.mp4", "second.mp4", "third.mp4"};
        const double lengths[] = {2.0, 1.0, 1.5};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rows->data(rows->index(row, 1)).toString(), names.at(row));
            QCOMPARE(rows->data(rows->index(row, 3)).toString(), QString("Finished"));
            const QString path = out->path() + "/" + names.at(row);
            QVERIFY2(WindowFixtures::hasVideoStream(path), qPrintable(path));
            // Encoded lengths are not exact to the frame, so 0.15 s of difference is allowed: the
            // 1.5 s clip may measure between 1.35 s and 1.65 s.
            const double seconds = WindowFixtures::mediaDuration(path);
            QVERIFY2(qAbs(seconds - lengths[row]) < 0.15,
                     qPrintable(path + " lasts " + QString::number(seconds)));
        }
        // Exactly the three outputs, so no temporary file was left beside them.
        QCOMPARE(filesIn(out->path()).size(), 3);

        // The confirming click closes the batch and deletes its timelines.
        child<QToolButton>(dialog.get(), "startButton")->click();
        QCOMPARE(accepted.count(), 1);
        for (const QString& timeline : timelines) {
            QVERIFY2(!QFileInfo::exists(timeline), qPrintable(timeline));
        }
        // Once closed, the same window must accept the set-up of another batch.
        QVERIFY(dialog->SetupConversion(manager.get(), true));
    }

    void remuxTaskCopiesItsTimeRange() {
        QVERIFY(newBatch(2, 1));
        const QString clip = WindowFixtures::smallClip(2);
        const QString locator = WindowFixtures::sourceLocator(manager.get(), clip);
        QVERIFY(!locator.isEmpty());
        WindowFixtures::ProfilePtr copy(CreateProfile());
        const QByteArray copyPath =
            (WindowFixtures::binFolder() + "/profile/10001702.xml").toLocal8Bit();
        QVERIFY(copy && copy->Load(copyPath.constData()));
        const QByteArray whole = (out->path() + "/whole.mp4").toUtf8();
        const QByteArray part = (out->path() + "/part.mp4").toUtf8();
        // Attached before the tasks are added, because the signal is sent while they are being
        // added.
        QSignalSpy renamed(dialog.get(), &ConversionDialog::outputFilePathChanged);
        // The last two numbers are the start and the length. 0 and -1 take the whole 2 s clip; 1.0
        // and 1.0 take one second starting at 1 s, so the second output must last about 1 s.
        QVERIFY(dialog->AddRemuxTask(locator.toUtf8().constData(), whole.constData(), 0, -1,
                                     copy.get(), nullptr));
        QVERIFY(dialog->AddRemuxTask(locator.toUtf8().constData(), part.constData(), 1.0, 1.0,
                                     copy.get(), nullptr));
        QCOMPARE(renamed.count(), 2);
        QCOMPARE(renamed.at(1).at(0).toString(), QString::fromUtf8(part));
        // Both arguments are the requested path, so the name was kept as it was given.
        QCOMPARE(renamed.at(1).at(1).toString(), QString::fromUtf8(part));
        // A remux task has no edit timeline, and its path is therefore empty.
        QCOMPARE(dialog->timelineFilePath(0), QByteArray());
        startShown();
        VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog.get(), 120000));
        const double wholeSeconds = WindowFixtures::mediaDuration(QString::fromUtf8(whole));
        const double partSeconds = WindowFixtures::mediaDuration(QString::fromUtf8(part));
        QVERIFY2(qAbs(wholeSeconds - 2.0) < 0.15, qPrintable(QString::number(wholeSeconds)));
        QVERIFY2(qAbs(partSeconds - 1.0) < 0.15, qPrintable(QString::number(partSeconds)));
    }

    void pauseFreezesProgressAndContinueFinishes() {
        QVERIFY(newBatch(1, 1));
        const QString slow = WindowFixtures::slowClip();
        QVERIFY(!slow.isEmpty());
        QVERIFY(addTimelineTask(slow, 8, "slow.mp4"));
        startShown();
        // Pausing makes sense only once the task is really under way, so the first progress is
        // awaited.
        QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > 0.0, 60000);
        // A fast machine may already be done, and then there is nothing left to pause.
        if (startText() == QString("Completed")) {
            QSKIP("the task ended before it could be paused");
        }
        dialog->slt_pauseTask();
        QCOMPARE(startText(), QString("Continue"));
        // Let what was in flight settle (the progress holds for a second),
        // then nothing may move.
        QVERIFY(SteadyWait::untilSteady([&] { return progressOf(0); }, 1000, 60000));
        const double paused = progressOf(0);
        const QString shownSize = text(dialog.get(), "totalSizeLabel");
        // Longer than the second used to detect the standstill; the progress and the size shown
        // must then be exactly the same as before.
        QTest::qWait(1500);
        QCOMPARE(progressOf(0), paused);
        QCOMPARE(text(dialog.get(), "totalSizeLabel"), shownSize);
        QCOMPARE(model(dialog.get())->data(model(dialog.get())->index(0, 3)).toString(),
                 QString("Pause"));
        // Work has to be left over, otherwise continuing would prove nothing.
        QVERIFY(paused < 100.0);

        dialog->on_startButton_clicked();  // continue
        QCOMPARE(startText(), QString("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > paused, 60000);
        VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog.get(), 180000));
        // The full 8 s must be there, so the pause neither cut the output short nor lengthened it.
        const double seconds = WindowFixtures::mediaDuration(out->path() + "/slow.mp4");
        QVERIFY2(qAbs(seconds - 8.0) < 0.15, qPrintable(QString::number(seconds)));
    }

    void cancelLeavesNoOutputs() {
        QVERIFY(newBatch(1, 1));
        const QString slow = WindowFixtures::slowClip();
        QVERIFY(!slow.isEmpty());
        QVERIFY(addTimelineTask(slow, 8, "cancelled.mp4"));
        // Only one process is allowed, so this second task is meant to be still waiting when the
        // batch is cancelled.
        QVERIFY(addTimelineTask(WindowFixtures::smallClip(1), 1, "never.mp4"));
        // Read before cancelling, because the rows are gone afterwards.
        const QString timeline = QString::fromUtf8(dialog->timelineFilePath(0));
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        startShown();
        QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > 0.0, 60000);
        child<QToolButton>(dialog.get(), "cancelButton")->click();
        // The click is handled at once: when it returns, the window must have been rejected and
        // hidden, its task list emptied and the timeline deleted.
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->taskCount(), 0);
        QVERIFY(!QFileInfo::exists(timeline));
        // The set-up of the next batch does not wait for the stop pass: it
        // ends on its own, and the cancelled task's unfinished output goes
        // with it.
        QVERIFY(dialog->SetupConversion(manager.get(), true));
        // Polled for up to 30 s, because the unfinished output disappears only when the stopping
        // has run its course.
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(out->path()), QStringList(), 30000);
    }
};

// The class is declared in a source file, so the generated moc code is included after it; without
// that its meta-object would not be defined.
CONVERSION_WINDOW_TEST(ConversionBatchTest)
#include "ConversionBatchTest.moc"
