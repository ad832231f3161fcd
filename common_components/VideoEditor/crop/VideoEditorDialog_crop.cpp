// The Crop page: the crop frame on the original preview, the advanced
// page's line edits and sliders, the simple page's spin boxes, the ratio
// lock, the output mode and the output size shown for the output profile.
// Every way of editing ends in UpdateCropUI, which settles the crop and
// brings all of them into line.
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <cmath>

#include "CropGeometry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerView.h"
#include "TaskItem.h"
#include "VideoEditorDialog.h"
#include "mediavalues.h"

namespace {

// The 'g' format drops trailing zeros, so a limit of 1920 - 186 is shown as 1734 without decimals.
QString limitNumber(double value) {
    return QString::number(value, 'g', 6);
}

// "1.78:1    (16:9)" for a standard ratio, the decimal alone otherwise.
QString ratioLabel(QString decimal, QString ratio) {
    if (isStandardAspectRatio(decimal, ratio)) {
        return decimal + QStringLiteral("    (") + ratio + QStringLiteral(")");
    }
    return decimal;
}

// An empty field also converts to 0, so the isEmpty test is what gets a real 0 written into it.
// Text that already has the right number is left alone, because setText would move the cursor to
// the end and clear the undo history. No blocker is needed here: setText does not emit textEdited.
void setIfDifferent(QLineEdit* edit, int value) {
    if (edit->text().toInt() != value || edit->text().isEmpty()) {
        edit->setText(QString::number(value));
    }
}

// Without the blocker setValue would emit valueChanged, whose handler edits the crop and calls
// UpdateCropUI, which is itself a caller of this function.
void setIfDifferent(QSpinBox* box, int value) {
    if (box->value() != value) {
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
}

// Blocked for the same reason as the spin box: valueChanged leads to cropSliderValueChanged, which
// would treat the update as a new edit.
void setIfDifferent(QSlider* slider, int value) {
    if (slider->value() != value) {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
}

}  // namespace

void VideoEditorDialog::GetCropRect(float& left, float& top, float& right, float& bottom) const {
    AVBased::RectF reference;
    reference.right = static_cast<float>(m_nSourceWidth);
    reference.bottom = static_cast<float>(m_nSourceHeight);
    // Presetting the whole source means that this is the result if the preview leaves the
    // rectangle untouched.
    AVBased::RectF crop = reference;
    m_pOriginalPreview->GetCropRectIn(crop, &reference);
    left = crop.left;
    top = crop.top;
    right = crop.right;
    bottom = crop.bottom;
}

// Every crop change made on this page passes through here, so refreshSnapshot runs after each one.
// The edges are not checked; limiting them is up to the callers and to SettleCrop.
void VideoEditorDialog::SetCropRect(float left, float top, float right, float bottom) {
    AVBased::RectF reference;
    reference.right = static_cast<float>(m_nSourceWidth);
    reference.bottom = static_cast<float>(m_nSourceHeight);
    AVBased::RectF crop;
    crop.left = left;
    crop.top = top;
    crop.right = right;
    crop.bottom = bottom;
    m_pOriginalPreview->SetCropRectIn(crop, &reference);
    refreshSnapshot();
}

// Loads a stored crop into all controls and the preview without settling it: the fields show
// truncated numbers while the preview and m_cropAtOpen keep the exact edges.
void VideoEditorDialog::SetCrop(float left, float top, float right, float bottom, bool fit) {
    // The ranges must be set before the values, since a slider clamps its value to its range.
    // Lowering a maximum can also move a slider and emit valueChanged; any crop edit this causes
    // is overwritten by the SetCropRect at the end.
    for (QSlider* slider : {ui->cropLeftSlider, ui->cropWidthSlider}) {
        slider->setMaximum(static_cast<int>(m_nSourceWidth));
    }
    for (QSlider* slider : {ui->cropTopSlider, ui->cropHeightSlider}) {
        slider->setMaximum(static_cast<int>(m_nSourceHeight));
    }
    m_cropAtOpen[0] = left;
    m_cropAtOpen[1] = top;
    m_cropAtOpen[2] = right;
    m_cropAtOpen[3] = bottom;
    const int l = static_cast<int>(std::trunc(left));
    const int t = static_cast<int>(std::trunc(top));
    // The width is cut from the exact difference, not from the cut edges: 10.6 to 110.2 shows left
    // 10 and width 99.
    const int w = static_cast<int>(std::trunc(right - left));
    const int h = static_cast<int>(std::trunc(bottom - top));
    const int values[4] = {l, t, w, h};
    QLineEdit* edits[4] = {ui->cropLeftLineEdit, ui->cropTopLineEdit, ui->cropWidthLineEdit,
                           ui->cropHeightLineEdit};
    QSpinBox* boxes[4] = {ui->SimplespinBoxLeft, ui->SimplespinBoxTop, ui->SimplesCropSizeWidth,
                          ui->SimplesCropSizeHeight};
    QSlider* sliders[4] = {ui->cropLeftSlider, ui->cropTopSlider, ui->cropWidthSlider,
                           ui->cropHeightSlider};
    for (int i = 0; i < 4; ++i) {
        edits[i]->setText(QString::number(values[i]));
        setIfDifferent(boxes[i], values[i]);
        setIfDifferent(sliders[i], values[i]);
    }
    ui->OutputModecomboBox->setCurrentIndex(fit ? 0 : 1);
    // The frame thread crops with the task's rectangle from the first frame.
    SetCropRect(left, top, right, bottom);
}

void VideoEditorDialog::GetCrop(float& left, float& top, float& right, float& bottom,
                                bool& fit) const {
    GetCropRect(left, top, right, bottom);
    fit = ui->OutputModecomboBox->currentIndex() == 0;
}

// Expresses the crop as fractions of the source size, so left 480 and right 1440 of 1920 become
// 0.25 and 0.75. The output order is top, left, bottom, right, unlike GetCrop; passing arguments
// in the wrong order compiles silently. A dimension of zero gives 0 and 1, the full extent.
void VideoEditorDialog::GetCropRatio(double& top, double& left, double& bottom, double& right,
                                     bool& fit) const {
    float l = 0, t = 0, r = 0, b = 0;
    GetCrop(l, t, r, b, fit);
    const double w = m_pCurrentTask != nullptr ? std::trunc(m_pCurrentTask->m_dSourceVideoWidth)
                                               : static_cast<double>(m_nSourceWidth);
    const double h = m_pCurrentTask != nullptr ? std::trunc(m_pCurrentTask->m_dSourceVideoHeight)
                                               : static_cast<double>(m_nSourceHeight);
    top = h > 0 ? t / h : 0.0;
    left = w > 0 ? l / w : 0.0;
    bottom = h > 0 ? b / h : 1.0;
    right = w > 0 ? r / w : 1.0;
}

// The limits in the edit handlers and the clamps in UpdateCropUI all use these two members, so
// they have to be renewed whenever the source size changes, before the crop is edited. For
// 1920x1080 they become 186 and 248.
void VideoEditorDialog::ParseCropWidthAndHeightMinimum(int width, int height) {
    const CropGeometry::Size minimum = CropGeometry::MinimumCropSize(width, height);
    m_fMinCropWidth = minimum.width;
    m_fMinCropHeight = minimum.height;
}

// Reads the crop back from the preview, settles it, spreads it over the controls and writes it to
// the preview again. Callers therefore store their edit with SetCropRect first. The control
// updates cannot start this function again, because setIfDifferent blocks the spin boxes and
// sliders and the line edits react to typing only. With fromMouse the size controls follow even
// when they hold less than the minimum.
void VideoEditorDialog::UpdateCropUI(bool fromMouse) {
    const bool lock = ui->LockButton->isChecked();
    float l = 0, t = 0, r = 0, b = 0;
    GetCropRect(l, t, r, b);
    const CropGeometry::Box settled = CropGeometry::SettleCrop(
        {l, t, r, b}, m_nSourceWidth, m_nSourceHeight, {m_fMinCropWidth, m_fMinCropHeight}, lock,
        ui->RatioComboBox->currentIndex());
    const int left = static_cast<int>(settled.left);
    const int top = static_cast<int>(settled.top);
    const int width = static_cast<int>(std::trunc(settled.width()));
    const int height = static_cast<int>(std::trunc(settled.height()));

    // Left and top have no lower limit besides 0, so no half-typed number needs protection and
    // these fields follow the settled crop unconditionally.
    setIfDifferent(ui->cropLeftLineEdit, left);
    setIfDifferent(ui->SimplespinBoxLeft, left);
    setIfDifferent(ui->cropTopLineEdit, top);
    setIfDifferent(ui->SimplespinBoxTop, top);
    // A field is left alone only while it holds less than the minimum (its
    // user is still typing); one at the minimum follows the crop again.
    if (ui->cropWidthLineEdit->text().toInt() >= m_fMinCropWidth || fromMouse) {
        setIfDifferent(ui->cropWidthLineEdit, width);
        setIfDifferent(ui->SimplesCropSizeWidth, width);
    }
    if (ui->cropHeightLineEdit->text().toInt() >= m_fMinCropHeight || fromMouse) {
        setIfDifferent(ui->cropHeightLineEdit, height);
        setIfDifferent(ui->SimplesCropSizeHeight, height);
    }
    setIfDifferent(ui->cropLeftSlider, left);
    setIfDifferent(ui->cropTopSlider, top);
    // Each slider is judged by its own value, not by the line edit's, so it can follow the crop
    // while the line edit still holds a half-typed number.
    if (ui->cropWidthSlider->value() >= m_fMinCropWidth || fromMouse) {
        setIfDifferent(ui->cropWidthSlider, width);
    }
    if (ui->cropHeightSlider->value() >= m_fMinCropHeight || fromMouse) {
        setIfDifferent(ui->cropHeightSlider, height);
    }
    // The preview gets the settled edges, including a fraction left by the ratio fit: a height of
    // 100 at 16:9 gives a width of 177.78, which the fields show as 177.
    SetCropRect(static_cast<float>(settled.left), static_cast<float>(settled.top),
                static_cast<float>(settled.right), static_cast<float>(settled.bottom));
    // With the lock on, the label belongs to the chosen ratio and is written by showRatioText.
    // Unlocked, it follows the crop, and an empty ratio leaves the former text standing.
    if (!lock) {
        QString ratio;
        QString decimal;
        reduceAspectRatio(static_cast<int>(settled.width()), static_cast<int>(settled.height()), 2,
                          &ratio, &decimal);
        if (!ratio.isEmpty()) {
            ui->Resolutionratiolable->setText(ratioLabel(decimal, ratio));
        }
    }
}

// No rectangle is passed along, since UpdateCropUI takes the dragged one from the preview itself.
void VideoEditorDialog::on_cropByMouseControl() {
    UpdateCropUI(true);
}

// Moves one edge and leaves the opposite one in place, so the size changes too. The two may end up
// too close together, which the UpdateCropUI call that follows in every handler repairs: with a
// minimum of 186, left 900 and right 1000 become 900 and 1086 when unlocked.
void VideoEditorDialog::applyLeftOrTop(bool isLeft, int v) {
    float L = 0, T = 0, R = 0, B = 0;
    GetCropRect(L, T, R, B);
    if (isLeft) {
        const float W = static_cast<float>(m_nSourceWidth);
        const float left = std::max(std::min(static_cast<float>(v), W - m_fMinCropWidth), 0.0f);
        SetCropRect(left, T, std::max(std::min(R, W), m_fMinCropWidth), B);
    } else {
        const float H = static_cast<float>(m_nSourceHeight);
        const float top = std::max(std::min(static_cast<float>(v), H - m_fMinCropHeight), 0.0f);
        SetCropRect(L, top, R, std::max(std::min(B, H), m_fMinCropHeight));
    }
}

// Resizes from the fixed left or top edge. The slider and spin box are set here to the size really
// used, because UpdateCropUI skips the spin box while the line edit is below the minimum. The line
// edit is not touched, so typing goes on undisturbed.
void VideoEditorDialog::applyWidthOrHeight(bool isWidth, int v) {
    float L = 0, T = 0, R = 0, B = 0;
    GetCropRect(L, T, R, B);
    const float extent = static_cast<float>(isWidth ? m_nSourceWidth : m_nSourceHeight);
    const float minimum = isWidth ? m_fMinCropWidth : m_fMinCropHeight;
    float start = isWidth ? L : T;
    float size = static_cast<float>(v);
    // Too close to the far edge even for the minimum, the start slides back: at 1800 of 1920 with
    // a minimum of 186 it becomes 1734. Otherwise only the size is cut: from 1000, a requested
    // 1200 becomes 920.
    if (start > extent - minimum) {
        start = extent - minimum;
        size = minimum;
    } else if (start > extent - size) {
        size = extent - start;
    }
    if (isWidth) {
        SetCropRect(start, T, start + size, B);
    } else {
        SetCropRect(L, start, R, start + size);
    }
    QSlider* slider = isWidth ? ui->cropWidthSlider : ui->cropHeightSlider;
    QSpinBox* box = isWidth ? ui->SimplesCropSizeWidth : ui->SimplesCropSizeHeight;
    setIfDifferent(slider, static_cast<int>(size));
    setIfDifferent(box, static_cast<int>(size));
}

// Also called directly by cropSliderMoved. Text that is not a number, including an emptied field,
// counts as 0, and UpdateCropUI then writes that 0 into the field. Negative numbers are raised to
// 0 by applyLeftOrTop.
void VideoEditorDialog::on_cropLeftLineEdit_textEdited(const QString& text) {
    const int v = text.toInt();
    qDebug() << "value = " << v;
    const double limit = m_nSourceWidth - m_fMinCropWidth;
    // The furthest left edge still leaves room for the minimum width, 1734 for a 1920 source with
    // a minimum of 186. Beyond it the edit is refused and the crop is not touched.
    if (v > limit) {
        ui->cropLeftLineEdit->undo();
        ui->cropLeftLineEdit->setToolTip(
            tr("The limit max value is %1", "上限值为%1").arg(limitNumber(limit)));
        return;
    }
    applyLeftOrTop(true, v);
    setIfDifferent(ui->cropLeftSlider, v);
    setIfDifferent(ui->SimplespinBoxLeft, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_cropTopLineEdit_textEdited(const QString& text) {
    const int v = text.toInt();
    qDebug() << "value = " << v;
    const double limit = m_nSourceHeight - m_fMinCropHeight;
    if (v > limit) {
        ui->cropTopLineEdit->undo();
        ui->cropTopLineEdit->setToolTip(
            tr("The limit max value is %1", "上限值为%1").arg(limitNumber(limit)));
        return;
    }
    applyLeftOrTop(false, v);
    setIfDifferent(ui->cropTopSlider, v);
    setIfDifferent(ui->SimplespinBoxTop, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_cropWidthLineEdit_textEdited(const QString& text) {
    int v = text.toInt();
    qDebug() << "value = " << v;
    // A number that is too small is not refused, because larger ones are typed through it. With a
    // minimum of 186, typing 192 passes through 1 and 19: the crop stands at 186 meanwhile and the
    // text is kept, until 192 takes effect. Too large a number is cut by applyWidthOrHeight, and
    // UpdateCropUI then corrects the field.
    if (v < m_fMinCropWidth) {
        ui->cropWidthLineEdit->setToolTip(
            tr("The limit min value is %1", "下限值为%1").arg(limitNumber(m_fMinCropWidth)));
        v = static_cast<int>(m_fMinCropWidth);
    }
    applyWidthOrHeight(true, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_cropHeightLineEdit_textEdited(const QString& text) {
    int v = text.toInt();
    qDebug() << "value = " << v;
    // As with the width, the crop uses the minimum while the shorter number stays in the field.
    if (v < m_fMinCropHeight) {
        ui->cropHeightLineEdit->setToolTip(
            tr("The limit min value is %1", "下限值为%1").arg(limitNumber(m_fMinCropHeight)));
        v = static_cast<int>(m_fMinCropHeight);
    }
    applyWidthOrHeight(false, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_SimplespinBoxLeft_valueChanged(int v) {
    const double limit = m_nSourceWidth - m_fMinCropWidth;
    if (v > limit) {
        // The line edit supplies the number to return to. The blocked update keeps this handler
        // from running again.
        setIfDifferent(ui->SimplespinBoxLeft, ui->cropLeftLineEdit->text().toInt());
        ui->SimplespinBoxLeft->setToolTip(
            tr("The limit max value is %1", "上限值为%1").arg(limitNumber(limit)));
        return;
    }
    applyLeftOrTop(true, v);
    setIfDifferent(ui->cropLeftSlider, v);
    setIfDifferent(ui->cropLeftLineEdit, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_SimplespinBoxTop_valueChanged(int v) {
    const double limit = m_nSourceHeight - m_fMinCropHeight;
    if (v > limit) {
        setIfDifferent(ui->SimplespinBoxTop, ui->cropTopLineEdit->text().toInt());
        ui->SimplespinBoxTop->setToolTip(
            tr("The limit max value is %1", "上限值为%1").arg(limitNumber(limit)));
        return;
    }
    applyLeftOrTop(false, v);
    setIfDifferent(ui->cropTopSlider, v);
    setIfDifferent(ui->cropTopLineEdit, v);
    UpdateCropUI(false);
}

void VideoEditorDialog::on_SimplesCropSizeWidth_valueChanged(int v) {
    if (v < m_fMinCropWidth) {
        // Unlike the left and top boxes, this one does not return after going back to the line
        // edit's number. It carries on with that number, and SettleCrop raises the crop if the
        // number is itself below the minimum.
        setIfDifferent(ui->SimplesCropSizeWidth, ui->cropWidthLineEdit->text().toInt());
        ui->SimplesCropSizeWidth->setToolTip(
            tr("The limit min value is %1", "下限值为%1").arg(limitNumber(m_fMinCropWidth)));
        v = ui->SimplesCropSizeWidth->value();
    }
    applyWidthOrHeight(true, v);
    // The box is read again because applyWidthOrHeight may have cut the size. This must precede
    // UpdateCropUI, which decides by the line edit's number whether the width fields may follow.
    setIfDifferent(ui->cropWidthLineEdit, ui->SimplesCropSizeWidth->value());
    UpdateCropUI(false);
}

void VideoEditorDialog::on_SimplesCropSizeHeight_valueChanged(int v) {
    if (v < m_fMinCropHeight) {
        setIfDifferent(ui->SimplesCropSizeHeight, ui->cropHeightLineEdit->text().toInt());
        ui->SimplesCropSizeHeight->setToolTip(
            tr("The limit min value is %1", "下限值为%1").arg(limitNumber(m_fMinCropHeight)));
        v = ui->SimplesCropSizeHeight->value();
    }
    applyWidthOrHeight(false, v);
    // The height line edit likewise takes the size after cutting, before UpdateCropUI tests it.
    setIfDifferent(ui->cropHeightLineEdit, ui->SimplesCropSizeHeight->value());
    UpdateCropUI(false);
}

// Call this once only: a second call would add a second set of connections and run each slot twice
// per signal. While a slider with tracking is dragged, sliderMoved and valueChanged both arrive,
// so the same value may be applied twice.
void VideoEditorDialog::connectCropSliders() {
    for (QSlider* slider :
         {ui->cropLeftSlider, ui->cropTopSlider, ui->cropWidthSlider, ui->cropHeightSlider}) {
        connect(slider, &QSlider::sliderPressed, this, &VideoEditorDialog::cropSliderPressed);
        connect(slider, &QSlider::sliderReleased, this, &VideoEditorDialog::cropSliderReleased);
        connect(slider, &QSlider::valueChanged, this, &VideoEditorDialog::cropSliderValueChanged);
        connect(slider, &QSlider::sliderMoved, this, &VideoEditorDialog::cropSliderMoved);
    }
}

void VideoEditorDialog::cropSliderPressed() {}

void VideoEditorDialog::cropSliderReleased() {}

void VideoEditorDialog::cropSliderValueChanged(int value) {
    // sender() still names the slider here, as this is a plain call within the slot the signal
    // started.
    cropSliderMoved(value);
}

void VideoEditorDialog::cropSliderMoved(int value) {
    qDebug() << "value = " << value;
    // The slider is recognised by its object name, so renaming one in the form without changing
    // the strings below would make it do nothing. Outside a signal sender() is null, the name
    // stays empty and no branch runs.
    const QString name = sender() != nullptr ? sender()->objectName() : QString();
    const QString text = QString::number(value);
    if (name == QLatin1String("cropLeftSlider")) {
        // setText does not emit textEdited, so the handler is called by hand to put the value
        // through the same checks as typing.
        ui->cropLeftLineEdit->setText(text);
        on_cropLeftLineEdit_textEdited(text);
        ui->SimplespinBoxLeft->setValue(value);
    } else if (name == QLatin1String("cropTopSlider")) {
        ui->cropTopLineEdit->setText(text);
        on_cropTopLineEdit_textEdited(text);
        ui->SimplespinBoxTop->setValue(value);
    } else if (name == QLatin1String("cropWidthSlider")) {
        ui->cropWidthLineEdit->setText(text);
        on_cropWidthLineEdit_textEdited(text);
        // When the handler has cut the size, the box differs from value and this call emits
        // valueChanged, which cuts it once more. From a left edge of 1000 in 1920, a value of 1200
        // ends at 920 both times.
        ui->SimplesCropSizeWidth->setValue(value);
    } else if (name == QLatin1String("cropHeightSlider")) {
        ui->cropHeightLineEdit->setText(text);
        on_cropHeightLineEdit_textEdited(text);
        ui->SimplesCropSizeHeight->setValue(value);
    }
}

// The label tells the present state, the tooltip what the next click will do. It is separate from
// the click handler because setChecked does not emit clicked.
void VideoEditorDialog::setLockTexts() {
    if (ui->LockButton->isChecked()) {
        ui->LocktextLable->setText(tr("Keep Ratio", "保持比例"));
        ui->LockButton->setToolTip(
            tr("Click to crop the video unlimitedly.", "单击以不受限制地裁剪视频。"));
    } else {
        ui->LocktextLable->setText(tr("Unlimited", "不限制"));
        ui->LockButton->setToolTip(
            tr("Click to enable Ratio box and keep selected Aspect Ratio while cropping.",
               "单击以启用比例框，并在裁剪时保持所选宽高比。"));
    }
}

void VideoEditorDialog::on_LockButton_clicked() {
    setLockTexts();
    const bool locked = ui->LockButton->isChecked();
    ui->RatioComboBox->setEnabled(locked);
    if (locked) {
        // The index has not changed, so no signal would come from the ratio box; the direct call
        // applies the selected ratio. Unlocking leaves the crop as it is.
        on_RatioComboBox_currentIndexChanged(ui->RatioComboBox->currentIndex());
    }
}

void VideoEditorDialog::ResetCropRatioLock() {
    ui->LockButton->setChecked(false);
    setLockTexts();
    {
        // Unblocked, a change of index would run on_RatioComboBox_currentIndexChanged and reset
        // the crop to the whole picture.
        const QSignalBlocker quiet(ui->RatioComboBox);
        ui->RatioComboBox->setCurrentIndex(0);
    }
    // The ratio box has to be disabled before the output mode changes, since that handler reads
    // isEnabled to choose between the box's ratio and the crop's.
    ui->RatioComboBox->setEnabled(false);
    ui->OutputModecomboBox->setCurrentIndex(0);
}

// With fitRatio the text comes from the ratio box, otherwise from the present crop. Entry 0 stands
// for the source's own shape, so its ratio is worked out from the source size and not parsed from
// the entry's text.
void VideoEditorDialog::showRatioText(bool fitRatio) {
    QString ratio;
    QString decimal;
    if (!fitRatio) {
        float l = 0, t = 0, r = 0, b = 0;
        GetCropRect(l, t, r, b);
        reduceAspectRatio(static_cast<int>(r - l), static_cast<int>(b - t), 2, &ratio, &decimal);
    } else if (ui->RatioComboBox->currentIndex() == 0) {
        const int w = m_pCurrentTask != nullptr
                          ? static_cast<int>(m_pCurrentTask->m_dSourceVideoWidth)
                          : static_cast<int>(m_nSourceWidth);
        const int h = m_pCurrentTask != nullptr
                          ? static_cast<int>(m_pCurrentTask->m_dSourceVideoHeight)
                          : static_cast<int>(m_nSourceHeight);
        reduceAspectRatio(w, h, 2, &ratio, &decimal);
    } else {
        ratio = ui->RatioComboBox->currentText();
        decimal = QString::number(parseRatio(ratio, QStringLiteral(":"), nullptr, nullptr), 'f', 2);
    }
    if (!ratio.isEmpty()) {
        ui->Resolutionratiolable->setText(ratioLabel(decimal, ratio));
    }
}

void VideoEditorDialog::on_RatioComboBox_currentIndexChanged(int) {
    // Index changes while the dialog is hidden must not replace the crop with the whole picture.
    if (!isVisible()) {
        return;
    }
    // Starting from the whole picture gives each ratio its full size. Going from 2:1 to 4:3 on
    // 1920x1080 would otherwise fit 1920x960 down to 1280x960 instead of 1440x1080.
    SetCropRect(0.0f, 0.0f, static_cast<float>(m_nSourceWidth),
                static_cast<float>(m_nSourceHeight));
    UpdateCropUI(false);
    // In the other output mode the label shows the output's ratio, which the crop does not affect.
    if (ui->OutputModecomboBox->currentIndex() == 0) {
        showRatioText(true);
    }
}

// The advanced page's box is the leading one. It copies its index to the simple page's box with
// signals blocked, then chooses whose ratio the label shows: the output's for index 1, otherwise
// the ratio box's or the crop's.
void VideoEditorDialog::on_OutputModecomboBox_currentIndexChanged(int index) {
    if (ui->SimplescBOutputMode->currentIndex() != index) {
        const QSignalBlocker quiet(ui->SimplescBOutputMode);
        ui->SimplescBOutputMode->setCurrentIndex(index);
    }
    if (index == 1) {
        const double decimal = parseRatio(m_strOutputRatio, QStringLiteral(":"), nullptr, nullptr);
        QString text = QString::number(decimal, 'f', 2);
        QString ratio = m_strOutputRatio;
        ui->Resolutionratiolable->setText(ratioLabel(text, ratio));
    } else {
        showRatioText(ui->RatioComboBox->isEnabled());
    }
    refreshSnapshot();
}

void VideoEditorDialog::on_SimplescBOutputMode_currentIndexChanged(int index) {
    if (ui->OutputModecomboBox->currentIndex() != index) {
        // Left unblocked so that the advanced box's handler does the actual work; the comparison
        // above ends the exchange once both agree.
        ui->OutputModecomboBox->setCurrentIndex(index);
    }
}

void VideoEditorDialog::resetCurrentSizeAndRatioInfo(int width, int height, QString label) {
    // Either dimension at 0 means there is no size to show, and leaving here also keeps the
    // division by width below from meeting a zero.
    if (width == 0 || height == 0) {
        ui->Resolutionlable->setText(tr("None", "无"));
        ui->Resolutionratiolable->setText(tr("None", "无"));
        m_dOutputAspect = 0.0;
        refreshSnapshot();
        return;
    }
    // The label is inserted last, so a percent sign in it cannot be taken for a placeholder.
    ui->Resolutionlable->setText(
        QStringLiteral("%1%2%3%4").arg(width).arg(QStringLiteral("x")).arg(height).arg(label));
    QString decimal;
    reduceAspectRatio(width, height, 2, &m_strOutputRatio, &decimal);
    // This is height over width, the inverse of the ratio shown: 1920x1080 gives 0.5625. The cast
    // prevents an integer division, which would give 0. It is set before refreshSnapshot so that
    // the refresh finds the new value.
    m_dOutputAspect = static_cast<double>(height) / width;
    refreshSnapshot();
    if (ui->OutputModecomboBox->currentIndex() == 0) {
        showRatioText(ui->RatioComboBox->isEnabled());
    } else {
        QString ratio = m_strOutputRatio;
        ui->Resolutionratiolable->setText(ratioLabel(decimal, ratio));
    }
}

void VideoEditorDialog::resetCrop() {
    qDebug("%s", Q_FUNC_INFO);
    SetCropRect(0.0f, 0.0f, static_cast<float>(m_nSourceWidth),
                static_cast<float>(m_nSourceHeight));
    // The lock is released before UpdateCropUI; still locked, the whole picture would be fitted to
    // the selected ratio again.
    ResetCropRatioLock();
    UpdateCropUI(false);
}

void VideoEditorDialog::on_cropResetButton_clicked() {
    resetCrop();
}

void VideoEditorDialog::on_SimplesCropReset_clicked() {
    resetCrop();
}

void VideoEditorDialog::on_CropaplytoallButton_clicked() {
    emit cropApplyToAll();
}

void VideoEditorDialog::on_SimplesCropaplytoall_clicked() {
    emit cropApplyToAll();
}

void VideoEditorDialog::on_SimplesChangeMode_clicked() {
    ui->CropModestackedWidget->setCurrentWidget(ui->ExpertMode);
}

void VideoEditorDialog::on_ExportChangeMode_clicked() {
    ui->CropModestackedWidget->setCurrentWidget(ui->SimpleMode);
    // Edits on the simple page also pass through UpdateCropUI, which would keep fitting them to
    // the ratio if the lock stayed on. As setChecked does not emit clicked, the handler is called
    // directly to update the texts and disable the ratio box.
    if (ui->LockButton->isChecked()) {
        ui->LockButton->setChecked(false);
        on_LockButton_clicked();
    }
}

void VideoEditorDialog::on_LinkProfileSettingButton_clicked() {
    emit callProfileSettingDialog();
}
