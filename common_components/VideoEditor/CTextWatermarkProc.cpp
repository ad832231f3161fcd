/*
 * Draws a styled text over frames and finds out how large that text is. The constructor sets up
 * two independent users of the same markup: a text layer in a compositor and a separate source
 * used for measuring. Each frame updates the layer's position, builds the tag from the current
 * settings and compares it with the tag last drawn; a difference sends the new tag to both and
 * leads to a new measurement after composing. Pieces that could not be created stay null, and the
 * methods test for that, so drawing and measuring can work without each other.
 */
#include "CTextWatermarkProc.h"

#include <QDebug>

#include <cstdio>
#include <exception>
#include <vector>

#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/avproc.h"
#include "AVBased/avsource.h"
#include "AVBased/rawframe.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "mediavalues.h"

CTextWatermarkProc::CTextWatermarkProc(AVBased::IAVManager* manager) : m_pManager(manager) {
    if (m_pManager == nullptr) {
        return;
    }
    m_pCompositor = m_pManager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE);
    if (m_pCompositor != nullptr) {
        // m_pComposite is a view of the compositor, not a second object to release, and
        // m_pLayerRender below is likewise obtained from the layer's source. Both are usable just
        // as long as the compositor lives.
        m_pComposite = static_cast<AVBased::IAVComposite*>(
            m_pCompositor->GetInterface(AVBased::AVPROC_INTERFACE_COMPOSITE));
    }
    if (m_pComposite != nullptr) {
        AVBased::OverlayItemInfo record;
        record.endTimeMs = -1;
        record.textLayer = 1;
        record.left = 0;
        record.top = 0;
        record.placement = AVBased::OverlayItemInfo::PLACEMENT_AT_POSITION;
        // ProcFrame later changes only left and top in this record, so the size requested here
        // stays in force.
        record.width = AVBased::OverlayItemInfo::NATURAL_SIZE;
        record.height = AVBased::OverlayItemInfo::NATURAL_SIZE;
        m_nLayerId = m_pComposite->AddLayer(AVBased::HTML_TEXT_LAYER_URL, &record);
        AVBased::IAVSource* layer =
            m_nLayerId >= 0 ? m_pComposite->GetLayerSource(m_nLayerId) : nullptr;
        // The source exists just for a layer that was added. Any missing link in this chain leaves
        // m_pLayerRender null, and handOver then skips it.
        if (layer != nullptr) {
            m_pLayerRender = static_cast<AVBased::ISimpleHTMLRender*>(
                layer->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
        }
        if (m_pLayerRender != nullptr) {
            // The start tag is not stored in m_strDrawnHtml, so the first frame with a text finds
            // a difference and replaces it.
            m_pLayerRender->SetHTML(kStartHtml);
        }
    }
    m_pMeasureImporter = m_pManager->CreateImporter(AVBased::IMPORTER_HTML_TEXT);
    if (m_pMeasureImporter != nullptr) {
        m_pMeasureSource = m_pMeasureImporter->CreateRawSource(0, -1, -1);
    }
    if (m_pMeasureSource != nullptr) {
        m_pMeasureRender = static_cast<AVBased::ISimpleHTMLRender*>(
            m_pMeasureSource->GetInterface(AVBased::AVPROC_INTERFACE_HTML_RENDER));
    }
    // A missing half is logged and the object stays usable with the other half.
    if (m_pLayerRender == nullptr || m_pMeasureRender == nullptr) {
        qWarning("text watermark: the compositor or the measuring source is missing: %s",
                 GetTarvoException()->GetMessage());
    }
}

CTextWatermarkProc::~CTextWatermarkProc() {
    if (m_pCompositor != nullptr) {
        m_pCompositor->Release();
    }
    // The source is freed before the importer that created it.
    if (m_pMeasureSource != nullptr) {
        m_pMeasureSource->Free();
    }
    if (m_pMeasureImporter != nullptr) {
        m_pMeasureImporter->Free();
    }
    m_strText.clear();
    m_strFontFace.clear();
}

std::string CTextWatermarkProc::GetHtml() const {
    // Each word brings its own trailing space, so underline with bold gives "underline bold " and
    // no style gives an empty attribute.
    std::string style;
    if (m_nUnderline != 0) {
        style += "underline ";
    }
    if (m_nStrikeout != 0) {
        style += "strikeline ";
    }
    if (m_nItalic != 0) {
        style += "italic ";
    }
    if (m_nBold != 0) {
        style += "bold ";
    }
    // Face and text are escaped: whatever the user typed stays text.
    const std::string face = escapeHtml(m_strFontFace);
    const std::string text = escapeHtml(m_strText);
    // The lengths are taken after escaping, which can lengthen the text. The extra 128 covers the
    // fixed markup (52 characters), a size of up to 11 characters, 8 colour digits and the
    // terminating zero, 72 in all. Longer fixed markup in the format needs this number checked
    // again.
    std::vector<char> tag(face.size() + text.size() + style.size() + 128);
    // The masks keep each colour part at two digits, so 256 would become 00. The default values
    // give "#FF00FF00": alpha 255, red 0, green 255, blue 0.
    std::snprintf(tag.data(), tag.size(),
                  "<font size=\"%d\" color=\"#%02X%02X%02X%02X\" face=\"%s\" fontstyle=\"%s\">%s"
                  "</font>",
                  m_nFontSize, m_nAlpha & 0xFF, m_nRed & 0xFF, m_nGreen & 0xFF, m_nBlue & 0xFF,
                  face.c_str(), style.c_str(), text.c_str());
    return tag.data();
}

// Both renderers must get the same tag, or the measured size would not belong to the text on the
// picture.
void CTextWatermarkProc::handOver(const std::string& html) {
    if (m_pLayerRender != nullptr) {
        m_pLayerRender->SetHTML(html.c_str());
    }
    if (m_pMeasureRender != nullptr) {
        m_pMeasureRender->SetHTML(html.c_str());
    }
}

void CTextWatermarkProc::measure() {
    if (m_pMeasureSource == nullptr) {
        return;
    }
    AVBased::ReadFrameResult result;
    // The size changes just when a picture was really delivered; otherwise the previous
    // measurement stays in place.
    if (m_pMeasureSource->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1) &&
        result.frame != nullptr &&
        result.status == AVBased::ReadFrameResult::STATUS_DELIVERED) {
        int width = 0;
        int height = 0;
        result.frame->GetSize(&width, &height);
        m_nTextWidth = width;
        m_nTextHeight = height;
    }
    // The next measurement reads the first picture again.
    m_pMeasureSource->Seek(0);
}

void CTextWatermarkProc::ProcFrame(AVBased::IRawVideoFrame*& frame) {
    if (!m_bEnabled || m_strText.empty() || frame == nullptr) {
        return;
    }
    if (m_pComposite != nullptr) {
        AVBased::OverlayItemInfo record;
        // The position is not part of the tag, so dragging the watermark changes the layer record
        // without drawing the text anew. Reading the record first preserves its other fields.
        if (m_pComposite->GetLayer(m_nLayerId, &record)) {
            record.left = m_nLeft;
            record.top = m_nTop;
            m_pComposite->SetLayer(m_nLayerId, &record);
        }
    }
    // The text is drawn (twice: the layer and the measure) only when its
    // tag changed, not for every picture.
    bool drawn = false;
    // Building strings can throw, and nothing may leave this method. After an exception the frame
    // is still composed with what the layer holds.
    try {
        const std::string html = GetHtml();
        if (html != m_strDrawnHtml) {
            // Cleared before the handover and set after it: if the handover throws, the stored tag
            // stays empty, differs from the next one and the text is tried again on the next
            // frame.
            m_strDrawnHtml.clear();
            handOver(html);
            m_strDrawnHtml = html;
            drawn = true;
        }
    } catch (const std::exception& e) {
        GetTarvoException()->Set(ERR_STD_EXCEPTION, e.what(), __LINE__, __FILE__);
    } catch (...) {
        GetTarvoException()->Set(ERR_UNEXPECTED, "Unknown exception", __LINE__, __FILE__);
    }
    if (m_pComposite != nullptr) {
        m_pComposite->RefreshLayer(m_nLayerId);
        AVBased::AVProcFrameOption option;
        option.x = m_nFrameX;
        option.y = m_nFrameY;
        // m_pCompositor needs no test of its own, since m_pComposite was obtained from it. A null
        // result leaves frame pointing to the uncomposed picture.
        if (AVBased::IRawVideoFrame* composed = m_pCompositor->Process(
                &option, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame)) {
            frame = composed;
        }
    }
    // Measuring follows composing within the same call, so the size getters match the new text
    // once ProcFrame returns from a successful measurement.
    if (drawn) {
        measure();
    }
}
