#include "VideoEditorDialog.h"

VideoEditorDialog::VideoEditorDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("VideoEditorDialog"));
}

VideoEditorDialog::~VideoEditorDialog() = default;

void VideoEditorDialog::ResetCropRatioLock() {}

void VideoEditorDialog::removeItem(TaskItem*, bool) {}

void VideoEditorDialog::updateSkin() {}

void VideoEditorDialog::ForBiddenFunctionForAudioProfile(bool, bool) {}

void VideoEditorDialog::forceRepaint() {}

void VideoEditorDialog::resetCurrentSizeAndRatioInfo(int, int, QString) {}
