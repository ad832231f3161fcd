// The watermark steps of the editor's output preview: after the crop and
// the effects, the image watermark and then the text watermark are drawn
// over the edited frame with the values of the two watermark pages, by the
// processors that draw them with the code the converter draws the output's
// watermarks with. The step also gives the box the preview frames with its
// marker and hands to the output frame's drags, in frame pixels.
//
// Threads: Apply runs in the player's video thread with a copy of the
// settings; nothing else touches the step but its construction and
// destruction in the GUI thread.
#pragma once

#include <QRect>
#include <memory>

#include "WatermarkSettings.h"

class CImageWatermarkProc;
class CTextWatermarkProc;

namespace AVBased {
class IAVManager;
class IRawVideoFrame;
}  // namespace AVBased

class WatermarkPreviewStep {
public:
    // The AV manager is borrowed and must outlive the step.
    explicit WatermarkPreviewStep(AVBased::IAVManager* manager);
    ~WatermarkPreviewStep();

    // Draws both watermarks (each only when on); afterwards frame designates
    // the composed frame.
    void Apply(const ImageWatermarkSettings& image, const TextWatermarkSettings& text,
               AVBased::IRawVideoFrame*& frame);

    // The image watermark's box at its place and size.
    static QRect ImageBox(const ImageWatermarkSettings& image);
    // The text watermark's box: its place and the size of the text last
    // measured (empty before the first frame with the text on).
    QRect TextBox(const TextWatermarkSettings& text) const;
    // Why the image watermark's file cannot be shown ("" when it can).
    QString ImageFailure() const;

private:
    std::unique_ptr<CImageWatermarkProc> m_pImage;
    std::unique_ptr<CTextWatermarkProc> m_pText;
};
