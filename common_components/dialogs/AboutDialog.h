// AboutDialog: the about box. So far it is the window the main window
// creates at start-up; its content is not built yet.
//
// A Qt child of the main window. GUI thread.
#pragma once

#include "MyWidget.h"

class AboutDialog : public MyWidget {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;
};
