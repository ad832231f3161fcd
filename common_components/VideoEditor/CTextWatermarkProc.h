// CTextWatermarkProc: the text watermark of the editor's output preview. It
// turns the editor's text settings into the font tag
//   <font size="N" color="#AARRGGBB" face="F" fontstyle="S">text</font>
// (style words "underline ", "strikeline ", "italic ", "bold " in this
// order; face and text HTML-escaped) and has the AV manager draw it: as a
// text layer of a "VideoComposite" compositor over each frame (the code the
// converter draws the output's text watermark with), and on a separate
// "SimpleHTMLTextImporter" source that measures the text's size in pixels,
// which the editor uses to frame and drag the watermark.
//
// Ownership: the AV manager is borrowed and must outlive the object; the
// compositor, the measuring importer and its source are owned. Frames
// handed back belong to the compositor until its next call.
//
// Threads: the editor's per-frame pipeline calls the setters and ProcFrame
// from the player's video thread; construction and destruction happen in
// the GUI thread.
//
// Failures: nothing throws. When the AV manager cannot make the compositor
// or the measuring source, frames pass unchanged (or are not measured);
// failures while handing over the tag are recorded in the thread's error
// object and the frame is still composed.
#pragma once

#include <cstdint>
#include <string>

namespace AVBased {
class IAVComposite;
class IAVFrameProc;
class IAVImporter;
class IAVManager;
class IAVSource;
class IRawVideoFrame;
class ISimpleHTMLRender;
}  // namespace AVBased

class CTextWatermarkProc final {
public:
    // The tag the layer starts with.
    static constexpr const char* kStartHtml =
        "<font size=\"32\" color=\"#00FFFFFF\" face=\"Times Roman\" "
        "fontstyle=\"italic bold underline strikeline\">Hello,World!</font>";

    explicit CTextWatermarkProc(AVBased::IAVManager* manager);
    ~CTextWatermarkProc();
    CTextWatermarkProc(const CTextWatermarkProc&) = delete;
    CTextWatermarkProc& operator=(const CTextWatermarkProc&) = delete;

    virtual void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    virtual void SetText(const char* text) { m_strText = text != nullptr ? text : ""; }
    virtual void SetLeft(int16_t left) { m_nLeft = left; }
    virtual void SetTop(int16_t top) { m_nTop = top; }
    virtual void SetFontSize(int size) { m_nFontSize = size; }
    // 0 (invisible) to 255 (opaque).
    virtual void SetAlpha(int alpha) { m_nAlpha = alpha; }
    virtual void SetRed(int red) { m_nRed = red; }
    virtual void SetGreen(int green) { m_nGreen = green; }
    virtual void SetBlue(int blue) { m_nBlue = blue; }
    virtual void SetItalic(int italic) { m_nItalic = italic; }
    virtual void SetBold(int bold) { m_nBold = bold; }
    virtual void SetUnderline(int underline) { m_nUnderline = underline; }
    virtual void SetStrikeout(int strikeout) { m_nStrikeout = strikeout; }
    virtual void SetFontFace(const char* face) { m_strFontFace = face != nullptr ? face : ""; }

    void SetFramePosition(int16_t x, int16_t y) {
        m_nFrameX = x;
        m_nFrameY = y;
    }
    // The size of the last text measured, in pixels.
    int GetTextWidth() const { return m_nTextWidth; }
    int GetTextHeight() const { return m_nTextHeight; }
    // The font tag of the present values.
    std::string GetHtml() const;

    // Draws the text over frame and measures it; afterwards frame designates
    // the composed frame. Nothing happens (nothing set, composed or
    // measured) while disabled or with an empty text.
    void ProcFrame(AVBased::IRawVideoFrame*& frame);

private:
    void handOver(const std::string& html);
    void measure();

    AVBased::IAVManager* m_pManager;
    AVBased::ISimpleHTMLRender* m_pLayerRender = nullptr;
    AVBased::IAVComposite* m_pComposite = nullptr;
    AVBased::IAVFrameProc* m_pCompositor = nullptr;
    int m_nLayerId = -1;
    int16_t m_nFrameX = 0;
    int16_t m_nFrameY = 0;
    bool m_bEnabled = false;
    std::string m_strText = "Text";
    int16_t m_nLeft = 0;
    int16_t m_nTop = 0;
    int m_nFontSize = 32;
    int m_nAlpha = 255;
    int m_nRed = 0;
    int m_nGreen = 255;
    int m_nBlue = 0;
    std::string m_strFontFace = "Times New Roman";
    int m_nItalic = 0;
    int m_nBold = 0;
    int m_nUnderline = 0;
    int m_nStrikeout = 0;
    std::string m_strDrawnHtml;  // the tag last drawn, empty before
    AVBased::IAVImporter* m_pMeasureImporter = nullptr;
    AVBased::IAVSource* m_pMeasureSource = nullptr;
    AVBased::ISimpleHTMLRender* m_pMeasureRender = nullptr;
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
};
