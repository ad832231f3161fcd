// PropertiesDialog: the task properties dialog (movie and stream choice of a
// media-file task). So far it is the window the main window creates at
// start-up; its pages are not built yet.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include "MyWidget.h"

class VideoItem;

class PropertiesDialog : public MyWidget {
    Q_OBJECT
public:
    explicit PropertiesDialog(QWidget* parent);
    ~PropertiesDialog() override;

    // Binds the dialog to task (not owned).
    void setTaskItem(VideoItem* task) { m_pTask = task; }
    VideoItem* taskItem() const { return m_pTask; }

private:
    VideoItem* m_pTask = nullptr;
};
