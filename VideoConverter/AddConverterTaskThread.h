// Internal::AddConverterTaskThread: the relay that sequences the adding of
// one batch of conversion tasks and its hand-over to the conversion window.
//
// The thread object lives in its own thread (moveToThread(this) in the
// constructor), so its slots run in the thread's event loop and every
// connection to the main window and the conversion window is queued: the
// adding itself and the hand-over run in the GUI thread, the thread only
// orders them. One run: start() -> singal_started() (the main window adds
// the batch's tasks) -> the main window's end-of-adding signal reaches
// on_reciveCanStopedSignal(), which ends the loop and emits
// singal_autostoped() (the window shows and starts the batch); or a stop
// request reaches on_reciveStopSingal(), which ends the loop and emits
// singal_stoped() (the window throws its jobs away). Whichever request the
// loop handles first ends the run; a request that arrives while no run is
// going is dropped, so it can never end a later run early.
//
// Owned by the main window (its thread list), created without a parent and
// reused for every batch; the owner quits it and waits before deleting it.
#pragma once

#include <QThread>

namespace Internal {

class AddConverterTaskThread : public QThread {
    Q_OBJECT
public:
    AddConverterTaskThread();
    ~AddConverterTaskThread() override;

signals:
    void singal_started();
    void singal_autostoped();
    void singal_stoped();

public slots:
    // A stop request while tasks are added.
    void on_reciveStopSingal();
    // The end of adding.
    void on_reciveCanStopedSignal();

protected:
    void run() override;

private:
    // Ends the running loop; false when the loop has already been asked to
    // end in this run.
    bool endRun();

    bool m_bEnding = false;
};

}  // namespace Internal
