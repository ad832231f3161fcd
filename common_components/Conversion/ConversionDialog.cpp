/*
 * Drives a batch of conversions and shows its progress. One button starts, pauses, continues and
 * finally confirms the batch; while it runs, a timer calls OnUpdate, which sums up the model's
 * rows and fills the labels. Once no task is pending, the same poll shows the final totals and the
 * failures and marks the batch completed. Confirming, cancelling and clearing all go through
 * stopInBackground, which leaves the stopping to a thread. The close handling asks isBatchRunning,
 * which reads startTime and state together.
 */
#include "ConversionDialog.h"

#include <cmath>

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QDebug>
#include <QHeaderView>
#include <QTimer>

#include "AVBased/avimporter.h"
#include "AVBased/converter.h"
#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ConversionFailure.h"
#include "ConversionItemModel.h"
#include "ConversionProgress.h"
#include "ConversionTaskDelegate.h"
#include "LeftBehind.h"
#include "LeftBehindText.h"
#include "MyMessageBox.h"
#include "StopConvertThread.h"
#include "TarvoRuntime.h"
#include "sizetexts.h"
#include "systemhelpers.h"
#include "ui_ConversionDialog.h"

namespace {

constexpr int kPollMs = 500;
// Paths the line of what was left names; the rest are counted, and every
// one is in its tool tip.
constexpr int kLeftBehindNamed = 3;

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

}  // namespace

ConversionDialog::ConversionDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)) {
    setObjectName(QStringLiteral("conversionDialog"));

    ui = new Ui_MyConversionDialogClass;
    ui->setupUi(contentWidget());
    setWindowTitle(tr("Conversion", "转换"));
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    setFixedSizeWindow(true);

    // Zero means that no batch has been started: OnUpdate then does nothing, and the next start
    // counts as a first one.
    startTime = 0;
    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &ConversionDialog::OnUpdate);

    model = new ConversionItemModel;
    ui->conversionTreeView->setModel(model);
    ui->conversionTreeView->setRootIsDecorated(false);
    ui->conversionTreeView->setItemDelegateForColumn(
        2, new ConversionTaskDelegate(ui->conversionTreeView));

    const float scale = CSkinManager::instance()->GetMultiple();
    const bool brandOne = g_appSettings.GetBrandKind() == 1;
    ui->conversionTreeView->setColumnWidth(0, static_cast<int>(50 * scale));
    ui->conversionTreeView->setColumnWidth(1, static_cast<int>((brandOne ? 160 : 270) * scale));
    ui->conversionTreeView->setColumnWidth(2, static_cast<int>((brandOne ? 300 : 170) * scale));

    // Needs the widgets made by setupUi and the model made above, since it writes to the labels
    // and asks for a refit of the height.
    resetProgressLabels();
    // Joins the on_<object>_<signal> slots of this class to the widgets by object name, so it has
    // to follow setupUi, which makes the widgets.
    QMetaObject::connectSlotsByName(this);
    setContentsMargins(0, 0, 0, -2);

    // The title bar's close button asks first while a batch runs.
    setRequestCloseWindow(true);
    connect(this, &MyWidget::sig_RequestCloseWindow, this, &ConversionDialog::askToClose);
    setStyleSheet(CSkinManager::instance()->GetStyleSheet(QStringLiteral("conversion.css")));
}

// The order matters. The timer stops first, so that no poll reaches the deleted form or model, and
// the stop pass is waited for before the converter it may still be working on is freed. The
// importer goes last, after the passes of earlier batches have ended.
ConversionDialog::~ConversionDialog() {
    updateTimer->stop();
    delete ui;
    ui = nullptr;
    delete model;
    model = nullptr;
    waitForStopPass();
    if (avConverter != nullptr) {
        avConverter->Free();
        avConverter = nullptr;
    }
    delete stopThread;
    stopThread = nullptr;
    // Each earlier batch's converter, freed by its stop pass at its end,
    // goes before the AV manager that its tasks use.
    for (const QPointer<StopConvertThread>& pass : releasedPasses) {
        // The guarded pointer reads as null when the pass has already been deleted; one that still
        // exists has to end before it can be deleted.
        if (pass != nullptr) {
            pass->wait();
            delete pass.data();
        }
    }
    if (simpleImporter != nullptr) {
        simpleImporter->Free();
        simpleImporter = nullptr;
    }
    keepSystemAwake(true);
}

int ConversionDialog::taskCount() const {
    return model->count();
}

QString ConversionDialog::outputPath(int row) const {
    const ConversionItem* item = model->itemAt(row);
    return item == nullptr ? QString() : item->outputPath();
}

QByteArray ConversionDialog::timelineFilePath(int row) const {
    const ConversionItem* item = model->itemAt(row);
    if (item == nullptr) {
        return QByteArray();
    }
    return item->timelineFilePath().toUtf8();
}

// Does nothing before there is a converter or when n equals maxProcessCount;
// m_converterProcessCount notes the count handed to the converter here.
void ConversionDialog::applyMaxProcessCount(int n) {
    if (n != maxProcessCount && avConverter != nullptr) {
        avConverter->SetMaxProcessCount(n);
        m_converterProcessCount = n;
    }
}

// The list of folders made is kept by the stop thread object, whose pass removes the empty ones at
// the end, so without that object no folder is made.
bool ConversionDialog::makeOutputFolder(const QString& folder) {
    if (stopThread == nullptr) {
        return false;
    }
    return stopThread->folders().make(QFile::encodeName(folder).toStdString());
}

// Makes the view read the model afresh after rows were added.
void ConversionDialog::EndAdd() {
    ui->conversionTreeView->reset();
}

// ---- Start, pause, poll ------------------------------------------------------

void ConversionDialog::on_startButton_clicked() {
    // What the click means follows from the order of the checks: with no task pending it confirms
    // the finished batch, with a converter that cannot start it pauses, and otherwise it starts or
    // continues.
    qDebug("%s", Q_FUNC_INFO);
    if (avConverter == nullptr) {
        return;
    }
    if (!avConverter->HasPendingTasks()) {
        // The batch is complete: this click confirms it.
        ui->startButton->setText(tr("Start", "开始"));
        ui->startButton->setToolTip(QString());
        ui->cancelButton->setEnabled(false);
        deleteTimelineFiles();
        stopInBackground();
        // Has to follow stopInBackground, which has the model keep its final figures while it
        // still has its converter.
        model->setConverter(nullptr);
        state = BatchState::Idle;
        accept();
        return;
    }
    const bool firstStart = startTime == 0;
    if (firstStart) {
        startTime = nowSeconds();
    }
    if (!avConverter->CanStart()) {
        pauseConversion();
        return;
    }
    // Kept for the case that Start fails, as state, texts and timer are all set before it is
    // called.
    const BatchState before = state;
    state = BatchState::Running;
    // Two clocks run side by side: runningClock stands still during pauses and feeds the pace
    // estimate, while batchClock runs through them and gives the time elapsed. After ten minutes
    // of which four were paused, they read six and ten minutes.
    if (firstStart) {
        runningClock.reset();
        timeLeft.reset();
        batchClock.reset();
        batchClock.run();
    }
    runningClock.run();
    applyStateTexts();
    updateTimer->start(kPollMs);
    if (!avConverter->Start()) {
        traceLog(QStringLiteral("Start Converter Error! "), objectName(), nullptr, nullptr);
        // Nothing runs: the window stays startable and says why; a paused
        // batch stays paused, its time going on.
        runningClock.stop();
        updateTimer->stop();
        // Only a failed first start is taken back whole: with startTime at zero again, the next
        // click resets the clocks anew. After a failed continue, startTime and batchClock keep
        // their values.
        if (firstStart) {
            keepSystemAwake(true);
            startTime = 0;
            batchClock.reset();
        }
        state = before == BatchState::Paused ? BatchState::Paused : BatchState::Idle;
        applyStateTexts();
        ui->cancelButton->setEnabled(true);
        // Comes last because the message box runs its own event loop: the state, button and timer
        // must already be right while it is open.
        tellStartFailed();
        return;
    }
    ui->conversionTreeView->viewport()->update();
    ui->cancelButton->setEnabled(true);
}

void ConversionDialog::tellStartFailed() {
    MyMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("The conversion could not be started.", "无法开始转换。"));
    const ITarvoException* error = GetTarvoException();
    // The details are added only when an error with a code other than zero is at hand; otherwise
    // the plain message stands alone.
    if (error != nullptr && error->GetCode() != 0) {
        box.setDetailedText(QString::fromUtf8(error->GetMessage()));
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void ConversionDialog::slt_pauseTask() {
    qDebug("%s", Q_FUNC_INFO);
    pauseConversion();
}

void ConversionDialog::pauseConversion() {
    // A completed batch has nothing left to pause.
    if (avConverter == nullptr || state == BatchState::Completed) {
        return;
    }
    runningClock.stop();
    state = BatchState::Paused;
    applyStateTexts();
    // No poll while paused: the labels stand until the batch runs again. The
    // time elapsed counts from the first start, paused spans included.
    updateTimer->stop();
    avConverter->Pause();
    // With the timer stopped no poll refreshes the rows, so they are redrawn once here.
    ui->conversionTreeView->viewport()->update();
    ui->cancelButton->setEnabled(true);
}

void ConversionDialog::OnUpdate() {
    if (startTime == 0) {
        return;
    }
    ui->conversionTreeView->reset();
    // This class passes false on each poll of a started batch and true once the batch is over,
    // cleared or could not be started.
    keepSystemAwake(false);

    // Every row is final once nothing is pending: told before the end is
    // announced. What the tasks' sweeps left is gathered once nothing is
    // pending, so that the batch's end shows all of it.
    const bool batchOver = avConverter != nullptr && !avConverter->HasPendingTasks();
    gatherLeftBehind();
    tellOtherOutputNames();
    if (batchOver) {
        updateTimer->stop();
        keepSystemAwake(true);
        batchClock.stop();
        ConversionTotals totals = sumConversionProgress(model->items());
        // Nothing is left: the last estimate no longer holds.
        totals.hasTimeLeft = true;
        totals.timeLeftSeconds = 0;
        showTotals(totals);
        // The batch has come to its end: the total bar is full, and what
        // failed is told below it (showFailureSummary).
        ui->progressBar->setValue(100);
        // Kept in a member because changeEvent calls showFailureSummary again, long after these
        // totals are gone.
        failedTasks = totals.failedRows;
        showFailureSummary();
        state = BatchState::Completed;
        applyStateTexts();
        ui->startButton->setEnabled(true);
        ui->cancelButton->setEnabled(false);
        if (ui->cbShutDown->isChecked()) {
            // As nothing is pending, this call takes the confirming branch: timeline files
            // deleted, stop pass started and dialog accepted, all before the signal to shut down
            // goes out.
            on_startButton_clicked();
            emit ShutDownComputer();
        }
        emit MakeNoise(QStringLiteral("Complete"));
        return;
    }

    ConversionTotals totals = sumConversionProgress(model->items());
    if (totals.countedRows > 0) {
        ui->startButton->setEnabled(true);
    }
    // The batch's own recent pace; until it is known, the converter's
    // estimates.
    timeLeft.addSample(runningClock.seconds(), totals.doneMedia);
    const double left = timeLeft.secondsLeft(totals.remainingMedia);
    // A negative value means that the pace is not known yet. Seconds are rounded up, so 12.2 shows
    // as 13 and zero appears only when nothing is left.
    if (left >= 0.0) {
        totals.hasTimeLeft = true;
        totals.timeLeftSeconds = static_cast<unsigned int>(std::ceil(left));
    } else {
        // The converter's estimate is in milliseconds and is cut to whole seconds: 12900 gives 12.
        // Zero or less counts as unknown and shows as "N/A".
        totals.hasTimeLeft = totals.converterTimeLeftMs > 0.0;
        totals.timeLeftSeconds = static_cast<unsigned int>(totals.converterTimeLeftMs * 0.001);
    }
    showTotals(totals);
    // Cut, not rounded: 99.9 shows as 99, so that rounding does not fill the bar early.
    ui->progressBar->setValue(static_cast<int>(totals.progress));
}

// Tells of each renamed output once, however often it is called: on each poll, and again as the
// batch is stopped.
void ConversionDialog::tellOtherOutputNames() {
    for (int row = 0; row < model->count(); ++row) {
        ConversionItem* item = model->itemAt(row);
        if (item->otherNameTold) {
            continue;
        }
        // Before its task finished, a row's output path is its destination.
        const QString written = item->outputPath();
        if (written == item->destination) {
            continue;
        }
        // Set before the signal goes out, so that a slot that leads back here does not get the
        // same row again.
        item->otherNameTold = true;
        emit outputFilePathChanged(item->destination, written);
    }
}

// The texts shown are also kept in members, from which changeEvent restores them after a change of
// language. Whether the time is known is kept apart, because "N/A" itself has to be translated
// again.
void ConversionDialog::showTotals(const ConversionTotals& totals) {
    showElapsed();
    timeLeftKnown = totals.hasTimeLeft;
    shownTimeLeft = totals.hasTimeLeft ? secondsToTimeString(totals.timeLeftSeconds) : QString();
    shownSize = byteSizeToString(totals.bytesWritten);
    ui->timeLeftLabel->setText(timeLeftKnown ? shownTimeLeft : tr("N/A", "未知"));
    ui->totalSizeLabel->setText(shownSize);
}

void ConversionDialog::showElapsed() {
    // Held at zero or above, since converting a negative double to an unsigned integer is
    // undefined. Parts of a second are dropped: 59.9 shows as 59.
    const double seconds = std::floor(qMax(batchClock.seconds(), 0.0));
    shownElapsed = secondsToTimeString(static_cast<unsigned int>(seconds));
    ui->timeElapseLabel->setText(shownElapsed);
}

// Relies on failedTasks being set beforehand. The reasons are built from the rows on each call, so
// a call after a change of language explains them anew.
void ConversionDialog::showFailureSummary() {
    if (failedTasks == 0) {
        ui->failureLabel->clear();
        ui->failureLabel->setToolTip(QString());
        ui->failureLabel->hide();
        fitHeightToForm();
        return;
    }
    QStringList reasons;
    for (const ConversionItem* row : model->items()) {
        if (row->failed()) {
            reasons.append(row->outputName + QStringLiteral(": ") +
                           ConversionFailure::explain(row->failure(), row->failureDetail()));
        }
    }
    // The numbered markers let each language choose its own word order: the first arg fills %1
    // with the failures, the second fills %2 with all rows. Two failures among five rows read "2
    // of 5 tasks failed".
    ui->failureLabel->setText(tr("%1 of %2 tasks failed. Point at a task to see why.",
                                 "%2 个任务中有 %1 个失败。将鼠标指向任务可查看原因。")
                                  .arg(failedTasks)
                                  .arg(model->count()));
    ui->failureLabel->setToolTip(reasons.join(QStringLiteral("\n\n")));
    ui->failureLabel->show();
    fitHeightToForm();
}

// Adds to what earlier polls found, so the line grows during the batch; it is rebuilt only when
// something new has come.
void ConversionDialog::gatherLeftBehind() {
    const QList<LeftBehind::Told> told = LeftBehind::take();
    if (!told.isEmpty()) {
        leftBehind.append(told);
        showLeftBehind();
    }
}

void ConversionDialog::showLeftBehind() {
    QLabel* line = ui->leftBehindLabel;
    if (leftBehind.isEmpty()) {
        hideLeftBehind();
        return;
    }
    line->setText(LeftBehindText::describe(leftBehind, kLeftBehindNamed));
    // Up to three paths the line already names them all and needs no tool tip; from the fourth on
    // the tool tip gives the full list.
    line->setToolTip(leftBehind.size() > kLeftBehindNamed ? LeftBehindText::describe(leftBehind)
                                                          : QString());
    line->show();
    fitHeightToForm();
}

void ConversionDialog::hideLeftBehind() {
    ui->leftBehindLabel->clear();
    ui->leftBehindLabel->setToolTip(QString());
    ui->leftBehindLabel->hide();
    fitHeightToForm();
}

// Called whenever a label below the form is shown, hidden or changed, so that the window is just
// as high as its contents need.
void ConversionDialog::fitHeightToForm() {
    // Until the window was first shown, Qt gives it its size as it shows.
    if (!isVisible() && !heightFitted) {
        return;
    }
    QLayout* form = layout();
    // Makes the layout take in the labels just shown or hidden; the height asked for below would
    // otherwise be the old one.
    form->activate();
    if (!form->hasHeightForWidth()) {
        return;
    }
    // The height depends on the width because wrapped text takes more lines in a narrow window.
    const int needed = form->totalHeightForWidth(width());
    if (needed <= 0) {
        return;
    }
    // From now on a hidden window is fitted as well: on_cancelButton_clicked hides it before the
    // labels are cleared, and its height still has to follow.
    heightFitted = true;
    // The minimum goes first, or an earlier, larger one would stop the window from shrinking: with
    // a minimum of 420, a resize to 380 would end at 420.
    setMinimumHeight(needed);
    if (height() != needed) {
        resize(width(), needed);
    }
}

// ---- Texts -------------------------------------------------------------------

void ConversionDialog::resetProgressLabels() {
    // Zeroed before the call below, which hides the failure label only when it finds no failures.
    failedTasks = 0;
    showFailureSummary();
    leftBehind.clear();
    hideLeftBehind();
    // Empty texts make changeEvent fall back to "00:00:00" and "0 B".
    shownElapsed.clear();
    shownTimeLeft.clear();
    shownSize.clear();
    timeLeftKnown = false;
    ui->timeElapseLabel->setText(QStringLiteral("00:00:00"));
    ui->timeLeftLabel->setText(tr("N/A", "未知"));
    ui->totalSizeLabel->setText(tr("0 B", "0 B"));
    ui->progressBar->setValue(0);
    ui->startButton->setText(tr("Start", "开始"));
    ui->startButton->setToolTip(QString());
    // The wish to shut down holds for one batch only and must not carry over to the next.
    ui->cbShutDown->setChecked(false);
}

// Only reads state, so callers set the new state first.
void ConversionDialog::applyStateTexts() {
    switch (state) {
        case BatchState::Idle:
            ui->startButton->setText(tr("Start", "开始"));
            ui->startButton->setToolTip(QString());
            break;
        case BatchState::Running:
            ui->startButton->setText(tr("Pause", "暂停"));
            ui->startButton->setToolTip(tr("Click to pause", "点击暂停"));
            break;
        case BatchState::Paused:
            ui->startButton->setText(tr("Continue", "继续"));
            ui->startButton->setToolTip(tr("Click to Continue", "点击继续"));
            break;
        case BatchState::Completed:
            ui->startButton->setText(tr("Completed", "已完成"));
            ui->startButton->setToolTip(tr("Click to confirm", "点击确认"));
            break;
    }
}

void ConversionDialog::changeEvent(QEvent* event) {
    // The destructor sets ui to null while the window still exists, so an event arriving then must
    // not touch the form.
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Conversion", "转换"));
        // The form's own texts are placeholders: what the batch shows stays.
        applyStateTexts();
        ui->timeElapseLabel->setText(shownElapsed.isEmpty() ? QStringLiteral("00:00:00")
                                                            : shownElapsed);
        ui->timeLeftLabel->setText(timeLeftKnown ? shownTimeLeft : tr("N/A", "未知"));
        ui->totalSizeLabel->setText(shownSize.isEmpty() ? tr("0 B", "0 B") : shownSize);
        showFailureSummary();
        showLeftBehind();
    }
    MyWidget::changeEvent(event);
}

// ---- Cancel, clear, close ----------------------------------------------------

void ConversionDialog::deleteTimelineFiles() {
    // Each row's own file goes with its temporary file object, only while
    // its name still leads to the file made (TarvoBased::removeMade): a file
    // another program put at that name stays.
    for (int row = 0; row < model->count(); ++row) {
        model->itemAt(row)->timelineFile.reset();
    }
}

// Ends the batch without making the GUI thread wait. The model must still hold its rows, as both
// steps before the thread starts read them.
void ConversionDialog::stopInBackground() {
    if (avConverter == nullptr) {
        return;
    }
    model->keepFinalInfo();
    // A row that finished after the last poll (a batch cancelled).
    tellOtherOutputNames();
    if (stopThread != nullptr) {
        // QThread::start does nothing while the thread is running, so a second call during a pass
        // does not begin another.
        stopThread->start(QThread::InheritPriority);
    }
}

// Blocks the caller until the pass is done; for a thread that was never started it returns at
// once.
void ConversionDialog::waitForStopPass() {
    if (stopThread != nullptr) {
        stopThread->wait();
    }
}

// Stopping comes before model->clear(), because it still needs the rows. The window is neither
// hidden nor closed here; that is left to the callers.
void ConversionDialog::clearBatch() {
    stopInBackground();
    startTime = 0;
    runningClock.reset();
    timeLeft.reset();
    batchClock.reset();
    updateTimer->stop();
    model->clear();
    state = BatchState::Idle;
    resetProgressLabels();
    ui->cancelButton->setEnabled(true);
    keepSystemAwake(true);
}

// Hiding first keeps the emptying of the list out of sight. The timeline files must go before
// clearBatch, which removes the rows through which they are found.
void ConversionDialog::on_cancelButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    hide();
    deleteTimelineFiles();
    clearBatch();
    reject();
}

void ConversionDialog::ClearTasks() {
    qDebug("%s", Q_FUNC_INFO);
    clearBatch();
}

// Does not wait for the thread, whatever the name suggests: the stop pass may still be running
// when this returns.
void ConversionDialog::StopCurThreadAndClearTasks() {
    qDebug("%s", Q_FUNC_INFO);
    clearBatch();
}

void ConversionDialog::on_viewLogButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    emit sigOpenOutputPath();
}

// A paused batch counts as running, since cancelling it would lose unfinished work; a completed
// one may be closed without a question.
bool ConversionDialog::isBatchRunning() const {
    return startTime != 0 && (state == BatchState::Running || state == BatchState::Paused);
}

void ConversionDialog::askToClose() {
    if (!isBatchRunning()) {
        close();
        return;
    }
    MyMessageBox box(this);
    box.setIcon(QMessageBox::Question);
    box.setText(tr("The conversion is not finished yet. Do you want to cancel it?",
                   "转换尚未完成。是否取消转换？"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Pressing Enter without choosing keeps the conversion going.
    box.setDefaultButton(QMessageBox::No);
    // Asked again after the box closes, because the polls go on while it is open: if the batch was
    // completed meanwhile, a Yes no longer cancels anything.
    if (box.exec() == QMessageBox::Yes && isBatchRunning()) {
        on_cancelButton_clicked();
    }
}

void ConversionDialog::closeEvent(QCloseEvent* event) {
    if (!isBatchRunning()) {
        QDialog::closeEvent(event);
        return;
    }
    // The close itself is refused in both cases below; if the batch is cancelled,
    // on_cancelButton_clicked hides the window and ends the dialog through reject.
    event->ignore();
    if (event->spontaneous()) {
        // The window manager's close: the user's choice, as with the button.
        askToClose();
    } else {
        // The program itself closes the window: nothing may go on unseen.
        on_cancelButton_clicked();
    }
}
