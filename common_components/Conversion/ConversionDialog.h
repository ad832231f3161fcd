// ConversionDialog: the modal window that holds one batch of conversion
// tasks and runs them on the converter. The main window creates it once and
// reuses it for every batch: the dispatch clears it, sets up a fresh
// converter (SetupConversion) and adds the tasks, then the main window shows
// it and presses its start button by program. A 500 ms poll then shows
// per-task and total progress, speed, time left and size written, keeps the
// computer awake while the batch runs (a pause stops the poll and keeps the
// computer awake), and at the end announces completion
// (MakeNoise "Complete") and, when asked, requests a shut-down.
//
// Ownership: the window owns the converter of the current batch (released
// through Free at the next set-up or with the window), its stop thread, the
// spare edit importer and the task rows. The AV manager is not owned and
// must outlive the converter.
//
// Threads: every operation runs in the GUI thread. Only the stop thread
// calls the converter from elsewhere (Stop and RemoveAllTasks); the window
// waits for a running stop pass before it releases the converter, and rows
// keep their records' last values before the converter's tasks go away.
//
// Failures: the add operations and the set-up return false and leave the
// reason in the thread's error object (GetTarvoException); nothing is shown
// for them. A converter that refuses to start is told to the user.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include "ConversionProgress.h"
#include "LeftBehind.h"
#include "RunningClock.h"

#include "MyWidget.h"

class QCloseEvent;
class QTimer;
class ConversionItemModel;
class StopConvertThread;
class Ui_MyConversionDialogClass;

namespace AVBased {
class IAVConverter;
class IAVImporter;
class IAVManager;
class IProfile;
struct SEItemInfo;
}  // namespace AVBased

class ConversionDialog : public MyWidget {
    Q_OBJECT
public:
    // How a converter is made from the AV manager; CreateAVConverter unless a
    // test put a stand-in in its place.
    using ConverterFactory = AVBased::IAVConverter* (*)(AVBased::IAVManager*);

    explicit ConversionDialog(QWidget* parent);
    ~ConversionDialog() override;

    // release true: lets the current converter, its stop thread and the
    // edit importer go. release false: the same, then makes the next
    // converter from manager with the stored core and process counts, its
    // stop thread and a spare "SimpleEditImporter". False only for a null
    // manager. Waits for a stop pass that is still running.
    bool SetupConversion(AVBased::IAVManager* manager, bool release);
    // A full disc copy: source (a disc folder or image) of sourceKind "DVD"
    // or "BD" into the folder destination.
    bool AddTask(AVBased::IProfile* profile, const char* sourceKind, QString source,
                 QString destination);
    // A task whose streams are copied: length seconds (-1: to the end) of the
    // source locator from start seconds. importerName is null for media
    // files. An empty destination returns false with the error object as it
    // was.
    bool AddRemuxTask(const char* source, const char* destination, double start, double length,
                      AVBased::IProfile* profile, const char* importerName);
    // A task through an edit timeline: appends record to importer's timeline
    // and adds a converter task reading the row's own ".seix" file (which the
    // caller writes afterwards, see timelineFilePath). The profile's stream
    // kind may be narrowed to audio only or video only. Arguments are checked
    // before the timeline is touched; should the converter refuse the task
    // afterwards, the record stays in the timeline (the dispatch resets the
    // importer before its next task).
    bool AddConversionItem(AVBased::IAVImporter* importer, AVBased::SEItemInfo* record,
                           double sourceDuration, const char* destination,
                           AVBased::IProfile* profile, bool hasVideo, bool removeAudio,
                           double sourceStart);

    int taskCount() const;
    // The row's ".seix" file as UTF-8; empty when the row has none or there
    // is no such row.
    QByteArray timelineFilePath(int row) const;
    // The path the row's output was written under once its task finished:
    // its destination, or the free name the converter took when another file
    // was there; the destination before. Empty for no such row.
    QString outputPath(int row) const;
    // Whether the conversions added from now on may replace the file at
    // their destination (the user's Overwrite rule): only the file there when
    // the task is added. Otherwise a file there stays and the output takes
    // the next free name. Full disc copies never replace.
    void setReplaceExisting(bool replace) { replaceExisting = replace; }
    // Kept for the next set-up.
    void setCpuCoreCount(int count) { cpuCoreCount = count; }
    void setMaxProcessCount(int count) { maxProcessCount = count; }
    // Gives the current converter n simultaneous processes when n differs
    // from the stored count; the stored count stays.
    void applyMaxProcessCount(int n);
    // How many tasks the current converter was last told to run at once.
    int converterProcessCount() const { return m_converterProcessCount; }
    // Makes folder for outputs of this batch (the parts of an output split
    // into parts): true when it was made; once the batch is over it is
    // removed again when it is left empty (BatchFolders.h). False when
    // anything is there (left as it is) or it cannot be made.
    bool makeOutputFolder(const QString& folder);

    static void setConverterFactory(ConverterFactory factory);
    // The clock the batch's times are read from (milliseconds that never go
    // back; empty: the system's steady clock), for a test that moves time
    // itself.
    void setRunningClockSource(RunningClock::Source source) {
        runningClock.setSource(source);
        batchClock.setSource(source);
    }

public slots:
    // Starts, pauses or continues the batch; on a completed batch it
    // confirms: the window closes as accepted.
    void on_startButton_clicked();
    // Pauses a batch that runs (the main window's free-space protection).
    void slt_pauseTask();
    // Adding is over: the view shows the rows.
    void EndAdd();
    // Stops the converter in the background and empties the window.
    void ClearTasks();
    void StopCurThreadAndClearTasks();

signals:
    void outputFilePathChanged(QString oldPath, QString newPath);
    void ShutDownComputer();
    void MakeNoise(QString name);
    void sigOpenOutputPath();

protected:
    void changeEvent(QEvent* event) override;
    // A batch that still runs is not left running unseen: the user is asked
    // whether to cancel it, as the cancel button would.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_cancelButton_clicked();
    void on_viewLogButton_clicked();
    void OnUpdate();
    // The title bar's close button.
    void askToClose();

private:
    enum class BatchState { Idle, Running, Paused, Completed };

    // The converter's flags for a conversion task (setReplaceExisting).
    int taskFlags() const;
    void pauseConversion();
    void resetProgressLabels();
    // Removes the rows' timeline files (each while it is still the file made).
    void deleteTimelineFiles();
    // Rows keep their last values, then the stop thread stops the converter
    // and removes its tasks.
    void stopInBackground();
    void waitForStopPass();
    void releaseConverter();
    void clearBatch();
    void showTotals(const ConversionTotals& totals);
    // outputFilePathChanged(destination, path written) for each row whose
    // task finished under another name than its destination, once a row.
    void tellOtherOutputNames();
    // The time elapsed since the batch was first started, paused spans
    // included, on its label.
    void showElapsed();
    // Below the totals: how many tasks of the batch failed, each one's
    // reason in the tool tip; hidden while none did.
    void showFailureSummary();
    // Below that: what the program's sweeps left in place (LeftBehind.h),
    // gathered at each poll of the batch; hidden while nothing was left.
    void gatherLeftBehind();
    void showLeftBehind();
    void hideLeftBehind();
    // The window, which is not resized by hand, takes the height its form
    // needs at its width, whatever its wrapped lines below the totals take:
    // nothing is laid over the task list, and the height goes again with
    // the lines.
    void fitHeightToForm();
    // The texts of the current state on the start button and the labels.
    void applyStateTexts();
    bool isBatchRunning() const;
    void tellStartFailed();

    AVBased::IAVManager* avManager = nullptr;
    AVBased::IAVConverter* avConverter = nullptr;
    AVBased::IAVImporter* simpleImporter = nullptr;
    QTimer* updateTimer = nullptr;
    // Wall-clock second of the batch's first start; 0 while it has not
    // started.
    qint64 startTime = 0;
    int cpuCoreCount = 0;
    int maxProcessCount = 0;
    bool replaceExisting = false;
    int m_converterProcessCount = 0;
    ConversionItemModel* model = nullptr;
    Ui_MyConversionDialogClass* ui = nullptr;
    StopConvertThread* stopThread = nullptr;
    // The stop passes of earlier batches left to end on their own
    // (StopConvertThread::release); null once one has ended and gone. The
    // window waits for those still there only when it goes.
    QList<QPointer<StopConvertThread>> releasedPasses;

    BatchState state = BatchState::Idle;
    // What the last poll showed, for putting it back after a language change.
    QString shownElapsed;
    QString shownTimeLeft;
    QString shownSize;
    bool timeLeftKnown = false;
    // Tasks of the completed batch that ended in error.
    int failedTasks = 0;
    // What sweeps left in place, told in this batch.
    QList<LeftBehind::Told> leftBehind;
    // Whether the window's height has been fitted to its form since it was
    // first shown.
    bool heightFitted = false;
    // The batch's running clock (paused time left out) and the estimate of
    // the time left fed from it.
    RunningClock runningClock;
    TimeLeftEstimate timeLeft;
    // The time elapsed: from the first start to the end of the batch, the
    // paused spans counted too.
    RunningClock batchClock;
};
