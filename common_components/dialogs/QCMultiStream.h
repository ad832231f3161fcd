// QCMultiStream: the multi-stream dialog (audio, video and subtitle track
// choices of a task for multi-track output profiles), which judges the
// streams through the main window's QCMultiStreamManager. So far the main
// window creates it at start-up; the dialog's page is not built yet.
//
// Owned by the main window, deleted by its Release. GUI thread.
#pragma once

#include "MyWidget.h"
#include "QCMultiStreamManager.h"

class QCMultiStreamInfo;
class TaskItem;

class QCMultiStream : public MyWidget {
    Q_OBJECT
public:
    explicit QCMultiStream(QWidget* parent);
    ~QCMultiStream() override;

    void SetTaskItem(TaskItem* task, QCMultiStreamManager* manager);

signals:
    void SigApplyToAll();
};
