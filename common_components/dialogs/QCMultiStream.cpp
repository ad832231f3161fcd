#include "QCMultiStream.h"

QCMultiStream::QCMultiStream(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("QCMultiStream"));
}

QCMultiStream::~QCMultiStream() = default;

void QCMultiStream::SetTaskItem(TaskItem*, QCMultiStreamManager*) {}
