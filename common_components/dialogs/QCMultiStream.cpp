#include "QCMultiStream.h"

QCMultiStreamManager::QCMultiStreamManager() = default;

QCMultiStreamManager::~QCMultiStreamManager() = default;

void QCMultiStreamManager::FillStreamInfo(QCMultiStreamInfo*) {}

QCMultiStream::QCMultiStream(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("QCMultiStream"));
}

QCMultiStream::~QCMultiStream() = default;

void QCMultiStream::SetTaskItem(TaskItem*, QCMultiStreamManager*) {}
