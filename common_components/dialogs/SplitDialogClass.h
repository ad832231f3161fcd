// SplitDialogClass: the split dialog of one task (by count, time or size).
// So far it is the window the main window creates and connects at start-up;
// its page is not built yet.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include <QStringList>

#include "MyWidget.h"

class SplitDialogClass : public MyWidget {
    Q_OBJECT
public:
    explicit SplitDialogClass(QWidget* parent);
    ~SplitDialogClass() override;

signals:
    void splitItemInfoList(QStringList segments);
};
