// The editor's watermarks: the Text Watermark and Image/Video Watermark
// pages hand their values to the task and to the preview's snapshot; the
// output preview's drags move the pages' fields; the red marker around the
// watermark whose tab is current, drawn by the per-frame pipeline, gives the
// output preview the box its drags start from.
#include <QTabWidget>
#include <cmath>

#include "CAppSettings.h"
#include "ImageWatermarkPage.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "SliderField.h"
#include "TaskItem.h"
#include "TextWatermarkPage.h"
#include "VideoEditorDialog.h"
#include "WatermarkPreviewStep.h"

namespace {

constexpr AVBased::ColorRGBA kMarker = {255, 0, 0, 255};

void side(AVBased::IVideoDriver* d, float x0, float y0, float x1, float y1) {
    AVBased::PointF from;
    from.x = x0;
    from.y = y0;
    AVBased::PointF to;
    to.x = x1;
    to.y = y1;
    d->DrawLine(&from, &to, &kMarker, AVBased::IVideoDriver::LINE_SOLID, 1);
}

}  // namespace

void VideoEditorDialog::connectWatermarks() {
    TextWatermarkPage* text = ui->textWatermarkPage;
    ImageWatermarkPage* image = ui->imageWatermarkPage;
    image->SetPicturesFolder(g_appSettings.GetUserPicturesPath());
    image->SetTaskFile([this] {
        return m_pCurrentTask != nullptr ? m_pCurrentTask->GetImageWatermarkPath() : QString();
    });
    connect(text, &TextWatermarkPage::textWatermarkApplyToAll, this,
            &VideoEditorDialog::textWatermarkApplyToAll);
    connect(image, &ImageWatermarkPage::imgWatermarkApplyToAll, this,
            &VideoEditorDialog::imgWatermarkApplyToAll);
    connect(text, &TextWatermarkPage::settingsChanged, this, &VideoEditorDialog::refreshWatermarks);
    connect(image, &ImageWatermarkPage::settingsChanged, this,
            &VideoEditorDialog::refreshWatermarks);
    // A switch turned while its tab is current shows or hides the marker.
    connect(text, &TextWatermarkPage::enabledChanged, this, [this](bool on) {
        if (ui->tabWidget->currentWidget() == ui->textWatermark) {
            setWatermarkMarkers(on, false);
        }
    });
    connect(image, &ImageWatermarkPage::enabledChanged, this, [this](bool on) {
        if (ui->tabWidget->currentWidget() == ui->imageVideoWatermark) {
            setWatermarkMarkers(false, on);
        }
    });
    // Drags on the output preview move the fields as their sliders do.
    PlayerEditorOutputFrame* frame = m_pOutputPreview;
    connect(frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged, text->leftField(),
            &SliderField::onSliderValueChanged);
    connect(frame, &PlayerEditorOutputFrame::TextWatermarkYValueChanged, text->topField(),
            &SliderField::onSliderValueChanged);
    connect(frame, &PlayerEditorOutputFrame::ImageWatermarkXValueChanged, image->leftField(),
            &SliderField::onSliderValueChanged);
    connect(frame, &PlayerEditorOutputFrame::ImageWatermarkYValueChanged, image->topField(),
            &SliderField::onSliderValueChanged);
    connect(frame, &PlayerEditorOutputFrame::ImageWatermarkWidthValueChanged, image->widthField(),
            &SliderField::onSliderValueChanged);
    connect(frame, &PlayerEditorOutputFrame::ImageWatermarkHeightValueChanged, image->heightField(),
            &SliderField::onSliderValueChanged);
}

void VideoEditorDialog::SetImgWatermark(const ImageWatermark& watermark) {
    ui->imageWatermarkPage->SetImgWatermark(watermark, static_cast<int>(m_nSourceWidth),
                                            static_cast<int>(m_nSourceHeight));
    refreshWatermarks();
}

VideoEditorDialog::ImageWatermark VideoEditorDialog::GetImgWatermark() const {
    return ui->imageWatermarkPage->GetImgWatermark();
}

void VideoEditorDialog::SetTextWaterMark(const TextWatermark& watermark) {
    ui->textWatermarkPage->SetTextWaterMark(watermark, static_cast<int>(m_nSourceWidth),
                                            static_cast<int>(m_nSourceHeight));
    refreshWatermarks();
}

VideoEditorDialog::TextWatermark VideoEditorDialog::GetTextWaterMark() const {
    return ui->textWatermarkPage->GetTextWaterMark();
}

void VideoEditorDialog::refreshWatermarks() {
    const ImageWatermark image = GetImgWatermark();
    const TextWatermark text = GetTextWaterMark();
    m_snapshot.update([&](EditSnapshot& s) {
        s.image = image;
        s.text = text;
    });
}

void VideoEditorDialog::setWatermarkMarkers(bool text, bool image) {
    m_pOutputPreview->SetTextWatermarkMarker(text);
    m_pOutputPreview->SetImageWatermarkMarker(image);
    m_snapshot.update([&](EditSnapshot& s) {
        s.markText = text;
        s.markImage = image;
    });
}

void VideoEditorDialog::DrawWatermarkMarker(AVBased::IVideoDriver* u, const EditSnapshot& settings,
                                            const AVBased::RectF& picture, int width, int height) {
    const bool text = settings.markText;
    const bool image = !text && settings.markImage && !settings.image.path.isEmpty();
    if ((!text && !image) || width <= 0 || height <= 0 || m_pWatermarks == nullptr) {
        return;
    }
    // The box in pixels of the edited picture, then on screen.
    const QRect box = text ? m_pWatermarks->TextBox(settings.text)
                           : WatermarkPreviewStep::ImageBox(settings.image);
    const double shownWidth = picture.right - picture.left;
    const double shownHeight = picture.bottom - picture.top;
    const double sx = shownWidth / width;
    const double sy = shownHeight / height;
    // Whole screen pixels, each the nearest to where the picture pixel lies
    // (the drags map them back).
    const float bx = std::round(sx * box.x() + picture.left);
    const float by = std::round(sy * box.y() + picture.top);
    const double bw = sx * box.width();
    const double bh = sy * box.height();
    const float right = std::round(bx + bw);
    const float bottom = std::round(by + bh);
    side(u, bx, by, right, by);
    side(u, right, by, right, bottom);
    side(u, right, bottom, bx, bottom);
    side(u, bx, bottom, bx, by);

    // The drags: positions count from the picture's corner on screen.
    const AVBased::RectF frame = m_pOutputPreview->GetDisplayRect();
    m_pOutputPreview->SetPictureRect(
        QRectF(picture.left + frame.left, picture.top + frame.top, shownWidth, shownHeight));
    m_pOutputPreview->SetCropWidth(static_cast<unsigned>(width));
    m_pOutputPreview->SetCropHeight(static_cast<unsigned>(height));
    const int left = static_cast<int>(bx + frame.left);
    const int top = static_cast<int>(by + frame.top);
    m_pOutputPreview->SetWatermarkRect(
        QRect(left, top, static_cast<int>(std::round(bw)), static_cast<int>(std::round(bh))));
}
