// The Effect page, the flip and rotate buttons and the (hidden) 3D group:
// every value goes straight into the effects processor, under the effects
// lock, so the output preview shows it at the next frame.
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "CEffectsProc.h"
#include "FlipRotateState.h"
#include "MyVideoEditorDialogClass.h"
#include "TaskItem.h"
#include "VideoEditorDialog.h"
#include "sysutils_sync.h"

namespace {

constexpr int kDepthMinimum = 20;
constexpr int kDepthMaximum = 100;
constexpr int kDepthDefault = 80;

void setQuietly(QSlider* slider, int value) {
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
}

void setQuietly(QSpinBox* box, int value) {
    const QSignalBlocker quiet(box);
    box->setValue(value);
}

}  // namespace

void VideoEditorDialog::SetEffect(int brightness, int contrast, int saturation, int effectId,
                                  bool deinterlace, bool mirror, bool vertical, bool turnLeft,
                                  bool turnRight, int depth3D, int type3D) {
    setQuietly(ui->effectBrightnessSlider, brightness);
    setQuietly(ui->effectBrightnessSpinBox, brightness);
    setQuietly(ui->effectContrastSlider, contrast);
    setQuietly(ui->effectContrastSpinBox, contrast);
    setQuietly(ui->effectSaturationSlider, saturation);
    setQuietly(ui->effectSaturationSpinBox, saturation);
    // The combo's index is the effect id.
    ui->effectComboBox->setCurrentIndex(
        effectId >= 0 && effectId < ui->effectComboBox->count() ? effectId : -1);
    {
        const QSignalBlocker quiet(ui->effectDeinteraceCheckBox);
        ui->effectDeinteraceCheckBox->setChecked(deinterlace);
    }
    setQuietly(ui->slder3DDepth, depth3D);
    setQuietly(ui->spB3DDepth, depth3D);

    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    m_bMirror = mirror;
    m_bVerticalFlip = vertical;
    m_bRotateDir1 = turnLeft;
    m_bRotateDir2 = turnRight;
    if (m_pEffectsProc != nullptr) {
        m_pEffectsProc->SetBrightness(brightness);
        m_pEffectsProc->SetContrast(contrast);
        m_pEffectsProc->SetSaturation(saturation);
        m_pEffectsProc->SetEffectId(effectId);
        m_pEffectsProc->SetDeinterlace(deinterlace);
        m_pEffectsProc->SetMirror(mirror ? 1 : 0);
        m_pEffectsProc->SetVerticalFlip(vertical ? 1 : 0);
        m_pEffectsProc->SetTurnLeft(turnLeft ? 1 : 0);
        m_pEffectsProc->SetTurnRight(turnRight ? 1 : 0);
        m_pEffectsProc->Set3DEnabled(type3D != 0);
        m_pEffectsProc->Set3DType(type3D != 0 ? type3D : 1);
        m_pEffectsProc->Set3DDepth(depth3D);
    }
    ui->slder3DDepth->setEnabled(type3D != 0);
    ui->spB3DDepth->setEnabled(type3D != 0);
    const QSignalBlocker quiet(ui->cmb3DType);
    ui->cmb3DType->setCurrentIndex(type3D);
}

VideoEditorDialog::EffectValues VideoEditorDialog::GetEffect() const {
    EffectValues v;
    v.brightness = ui->effectBrightnessSlider->value();
    v.contrast = ui->effectContrastSlider->value();
    v.saturation = ui->effectSaturationSlider->value();
    if (ui->effectComboBox->currentIndex() >= 0) {
        v.effectId = ui->effectComboBox->currentIndex();
    }
    v.deinterlace = ui->effectDeinteraceCheckBox->isChecked();
    v.mirror = m_bMirror;
    v.vertical = m_bVerticalFlip;
    v.turnLeft = m_bRotateDir1;
    v.turnRight = m_bRotateDir2;
    v.depth3D = ui->slder3DDepth->value();
    v.type3D = ui->cmb3DType->currentIndex();
    return v;
}

void VideoEditorDialog::ParseBoolToEffect(bool mirror, bool vertical, bool turnLeft,
                                          bool turnRight) {
    const int state = FlipRotate::StateOf({mirror, vertical, turnLeft, turnRight});
    if (state >= 0) {
        m_nFlipRotateState = state;
    }
}

void VideoEditorDialog::ParseBoolToEffect(bool mirror, bool vertical, bool turnLeft) {
    ParseBoolToEffect(mirror, vertical, turnLeft, false);
}

void VideoEditorDialog::ParseBoolToEffect(bool mirror, bool vertical) {
    ParseBoolToEffect(mirror, vertical, false, false);
}

void VideoEditorDialog::ParseBoolToEffect(bool mirror) {
    ParseBoolToEffect(mirror, false, false, false);
}

void VideoEditorDialog::ParseEffectToBool() {
    const FlipRotate::Flags flags = FlipRotate::FlagsOf(m_nFlipRotateState);
    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    m_bMirror = flags.mirror;
    m_bVerticalFlip = flags.vertical;
    m_bRotateDir1 = flags.turnLeft;
    m_bRotateDir2 = flags.turnRight;
    if (m_pEffectsProc != nullptr) {
        m_pEffectsProc->SetMirror(flags.mirror ? 1 : 0);
        m_pEffectsProc->SetVerticalFlip(flags.vertical ? 1 : 0);
        m_pEffectsProc->SetTurnLeft(flags.turnLeft ? 1 : 0);
        m_pEffectsProc->SetTurnRight(flags.turnRight ? 1 : 0);
    }
}

void VideoEditorDialog::pressFlipRotate(int button) {
    m_nFlipRotateState =
        FlipRotate::Next(m_nFlipRotateState, static_cast<FlipRotate::Button>(button));
    ParseEffectToBool();
}

void VideoEditorDialog::on_mirrowButton_clicked() {
    pressFlipRotate(FlipRotate::MIRROR);
}

void VideoEditorDialog::on_verReverseButton_clicked() {
    pressFlipRotate(FlipRotate::VERTICAL);
}

void VideoEditorDialog::on_turnLeftButton_clicked() {
    pressFlipRotate(FlipRotate::TURN_LEFT);
}

void VideoEditorDialog::on_turnRightButton_clicked() {
    pressFlipRotate(FlipRotate::TURN_RIGHT);
}

void VideoEditorDialog::on_effectComboBox_activated(int index) {
    qDebug("%s", Q_FUNC_INFO);
    if (index < 0) {
        return;
    }
    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    if (m_pEffectsProc != nullptr) {
        m_pEffectsProc->SetEffectId(index);
    }
}

// which: 0 brightness, 1 contrast, 2 saturation.
void VideoEditorDialog::setEffectValue(int which, int value) {
    QSpinBox* boxes[3] = {ui->effectBrightnessSpinBox, ui->effectContrastSpinBox,
                          ui->effectSaturationSpinBox};
    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    if (boxes[which]->value() != value) {
        setQuietly(boxes[which], value);
    }
    if (m_pEffectsProc == nullptr) {
        return;
    }
    switch (which) {
        case 0:
            m_pEffectsProc->SetBrightness(value);
            break;
        case 1:
            m_pEffectsProc->SetContrast(value);
            break;
        default:
            m_pEffectsProc->SetSaturation(value);
            break;
    }
}

void VideoEditorDialog::on_effectBrightnessSlider_valueChanged(int value) {
    setEffectValue(0, value);
}

void VideoEditorDialog::on_effectBrightnessSpinBox_valueChanged(int value) {
    if (ui->effectBrightnessSlider->value() != value) {
        ui->effectBrightnessSlider->setValue(value);
    }
}

void VideoEditorDialog::on_effectContrastSlider_valueChanged(int value) {
    setEffectValue(1, value);
}

void VideoEditorDialog::on_effectContrastSpinBox_valueChanged(int value) {
    if (ui->effectContrastSlider->value() != value) {
        ui->effectContrastSlider->setValue(value);
    }
}

void VideoEditorDialog::on_effectSaturationSlider_valueChanged(int value) {
    setEffectValue(2, value);
}

void VideoEditorDialog::on_effectSaturationSpinBox_valueChanged(int value) {
    if (ui->effectSaturationSlider->value() != value) {
        ui->effectSaturationSlider->setValue(value);
    }
}

void VideoEditorDialog::on_effectDeinteraceCheckBox_stateChanged(int state) {
    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    if (m_pEffectsProc != nullptr) {
        m_pEffectsProc->SetDeinterlace(state != 0);
    }
}

void VideoEditorDialog::on_effectResetButton_clicked() {
    SetEffect(0, 0, 0, 0, true, false, false, false, false, kDepthDefault, 0);
    m_nFlipRotateState = 0;
}

void VideoEditorDialog::on_effectApplyToAllButton_clicked() {
    emit effectApplyToAll();
}

void VideoEditorDialog::on_cmb3DType_currentIndexChanged(int type) {
    qDebug() << Q_FUNC_INFO << type;
    if (type < 0 || type > 2) {
        return;
    }
    {
        TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
        if (m_pEffectsProc != nullptr) {
            m_pEffectsProc->Set3DEnabled(type != 0);
            if (type != 0) {
                m_pEffectsProc->Set3DType(type);
            }
        }
    }
    ui->slder3DDepth->setEnabled(type != 0);
    ui->spB3DDepth->setEnabled(type != 0);
}

void VideoEditorDialog::on_slder3DDepth_valueChanged(int value) {
    if (value < kDepthMinimum || value > kDepthMaximum) {
        return;
    }
    if (ui->spB3DDepth->value() != value) {
        setQuietly(ui->spB3DDepth, value);
    }
    // Under the lock like every other effect value.
    TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
    if (m_pEffectsProc != nullptr) {
        m_pEffectsProc->Set3DDepth(value);
    }
}

void VideoEditorDialog::on_spB3DDepth_valueChanged(int value) {
    if (ui->slder3DDepth->value() != value) {
        ui->slder3DDepth->setValue(value);
    }
}

void VideoEditorDialog::on_Link3DPageButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pCurrentTask != nullptr && m_pCurrentTask->HasVideo()) {
        if (ui->cmb3DType->currentIndex() == 0) {
            ui->cmb3DType->setCurrentIndex(1);
        }
        ui->tabWidget->setCurrentWidget(ui->effect);
    }
}
