// QCMultiStream: the multi-stream dialog (audio, video and subtitle track
// choices of a task for multi-track output profiles), and
// QCMultiStreamManager, which fills the per-stream records from the current
// profile. So far the main window creates both at start-up; the dialog's
// page and the manager's filling are not built yet.
//
// Both owned by the main window, deleted by its Release (dialog first). GUI
// thread.
#pragma once

#include "MyWidget.h"

class QCMultiStreamInfo;
class TaskItem;

class QCMultiStreamManager {
public:
    QCMultiStreamManager();
    ~QCMultiStreamManager();
    QCMultiStreamManager(const QCMultiStreamManager&) = delete;
    QCMultiStreamManager& operator=(const QCMultiStreamManager&) = delete;

    void FillStreamInfo(QCMultiStreamInfo* info);
};

class QCMultiStream : public MyWidget {
    Q_OBJECT
public:
    explicit QCMultiStream(QWidget* parent);
    ~QCMultiStream() override;

    void SetTaskItem(TaskItem* task, QCMultiStreamManager* manager);

signals:
    void SigApplyToAll();
};
