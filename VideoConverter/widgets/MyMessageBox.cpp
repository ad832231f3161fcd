#include "MyMessageBox.h"

#include <QCoreApplication>

MyMessageBox::MyMessageBox(QWidget* parent) : QMessageBox(parent) {
    setWindowTitle(QCoreApplication::applicationName());
    window()->setFixedSize(sizeHint());
}

MyMessageBox::~MyMessageBox() = default;
