#include "ConversionDialog.h"

#include <QDebug>

ConversionDialog::ConversionDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("ConversionDialog"));
}

ConversionDialog::~ConversionDialog() = default;

void ConversionDialog::on_startButton_clicked() {
    // Nothing to convert yet: the window closes, as it does when nothing is
    // left to do.
    close();
}

void ConversionDialog::slt_pauseTask() {}

void ConversionDialog::StopCurThreadAndClearTasks() {}
