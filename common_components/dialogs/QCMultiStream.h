// QCMultiStream: the modal window in which the user sets, for one task and
// a multi-track output profile, which source streams go into the output,
// which are copied and which re-encoded, and with which settings. One row
// per per-stream record of the task (QCMultiStreamInfo) on three pages,
// video, audio and subtitles, plus "Merge into one track" for the audio
// tracks. The pages shown follow the track kinds the profile takes.
//
// SetTaskItem fills the window for a task (not owned; it must outlive the
// opening) with a manager bound to the profile; OK saves every row into its
// record and the merge choice into the task, Cancel leaves the records as
// they were. Either way the rows go and the task is forgotten. "Apply to
// All" (MXF product variant only) saves and emits SigApplyToAll, after which
// the main window copies the task's choices to every task.
//
// Owned by the main window (Qt parent). GUI thread only.
#pragma once

#include <memory>

#include "MyWidget.h"
#include "QCMultiStreamManager.h"

class QCMultiStreamInfo;
class QCVLayoutWidget;
class TaskItem;
class Ui_QCMultiStreamUiClass;

class QCMultiStream : public MyWidget {
    Q_OBJECT
public:
    explicit QCMultiStream(QWidget* parent);
    ~QCMultiStream() override;

    void SetTaskItem(TaskItem* task, QCMultiStreamManager* manager);
    TaskItem* GetTaskItem() const { return m_pTask; }

    // Disables and hides the subtitle page's button for good (MXF variant).
    void HideSubtitlePage();
    void HideApplyToAllButton();

    // A row of that kind showing info, appended to its page; nothing when
    // either is null.
    void AddVideoStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager);
    void AddAudioStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager);
    void AddSubtitleStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager);

    // Every row of the pages the profile takes into its record, and the
    // merge choice into the task when it is offered for the task.
    void SaveStreamSettings();
    // Deletes every row.
    void ClearStreamFrames();

signals:
    void SigApplyToAll();

public slots:
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnAudioCheckAll_clicked();
    void on_btnAudioUncheckAll_clicked();
    void on_btnSubtitleCheckAll_clicked();
    void on_btnSubtitleUncheckAll_clicked();
    void on_btnSubtitleTruck_clicked();
    void on_btnAudioTruck_clicked();
    void on_btnVideoTruck_clicked();
    void on_btnApplyToAll_clicked();

private:
    void setAudioChecked(bool checked);
    void setSubtitleChecked(bool checked);

    std::unique_ptr<Ui_QCMultiStreamUiClass> ui;
    TaskItem* m_pTask = nullptr;
    // The track kinds the profile of the open task takes.
    bool m_bVideoTracks = false;
    bool m_bAudioTracks = false;
    bool m_bSubtitleTracks = false;
};
