#include "WatermarkPreviewStep.h"

#include "CImageWatermarkProc.h"
#include "CTextWatermarkProc.h"

WatermarkPreviewStep::WatermarkPreviewStep(AVBased::IAVManager* manager)
    : m_pImage(new CImageWatermarkProc(manager)), m_pText(new CTextWatermarkProc(manager)) {}

WatermarkPreviewStep::~WatermarkPreviewStep() = default;

void WatermarkPreviewStep::Apply(const ImageWatermarkSettings& image,
                                 const TextWatermarkSettings& text,
                                 AVBased::IRawVideoFrame*& frame) {
    m_pImage->SetEnabled(image.enabled);
    m_pImage->SetPath(image.path.toUtf8().constData());
    m_pImage->SetLeft(image.left);
    m_pImage->SetTop(image.top);
    m_pImage->SetWidth(image.width);
    m_pImage->SetHeight(image.height);
    m_pImage->SetFramePosition(0, 0);
    m_pImage->ProcFrame(frame);

    m_pText->SetEnabled(text.enabled);
    m_pText->SetText(text.text.toUtf8().constData());
    m_pText->SetLeft(text.left);
    m_pText->SetTop(text.top);
    m_pText->SetFontSize(text.fontSize);
    m_pText->SetAlpha(text.alpha);
    m_pText->SetRed(text.red);
    m_pText->SetGreen(text.green);
    m_pText->SetBlue(text.blue);
    m_pText->SetItalic(text.italic);
    m_pText->SetBold(text.bold);
    m_pText->SetUnderline(text.underline);
    m_pText->SetStrikeout(text.strikeout);
    m_pText->SetFontFace(text.fontFamily.toUtf8().constData());
    m_pText->SetFramePosition(0, 0);
    m_pText->ProcFrame(frame);
}

QRect WatermarkPreviewStep::ImageBox(const ImageWatermarkSettings& image) {
    return QRect(image.left, image.top, image.width, image.height);
}

QRect WatermarkPreviewStep::TextBox(const TextWatermarkSettings& text) const {
    return QRect(text.left, text.top, m_pText->GetTextWidth(), m_pText->GetTextHeight());
}

QString WatermarkPreviewStep::ImageFailure() const {
    return QString::fromStdString(m_pImage->GetFailure());
}
