// MyMessageBox: the program's message box. Every question, warning and
// error box is one of these, configured by the caller like a QMessageBox.
// GUI thread only.
#pragma once

#include <QMessageBox>

class MyMessageBox : public QMessageBox {
    Q_OBJECT

public:
    // Titled with the application's name and fixed to its size hint at
    // construction.
    explicit MyMessageBox(QWidget* parent);
    ~MyMessageBox() override;
};
