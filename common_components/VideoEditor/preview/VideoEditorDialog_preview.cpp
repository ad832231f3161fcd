// The player's callbacks: every presented frame is drawn unedited with the
// crop frame into the original preview, then cropped, run through the
// effects, the watermarks and the subtitles and drawn into the output area
// of the output preview, with the marker of the watermark being edited;
// every block of sound is scaled by the preview volume.
//
// Runs in the player's threads. It reads the edit settings only from the
// snapshot (one copy per frame), the effects under the effects lock, the
// volume from its atomic mirror, and no widget.
#include <QDebug>
#include <cmath>

#include "AVBased/image.h"
#include "AVBased/subtitle.h"
#include "CEffectsProc.h"
#include "CropGeometry.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "PreviewGeometry.h"
#include "VideoEditorDialog.h"
#include "WatermarkPreviewStep.h"
#include "mediavalues.h"
#include "sysutils_sync.h"

namespace {

constexpr AVBased::ColorRGBA kShade = {0, 0, 0, 150};
constexpr AVBased::ColorRGBA kOutputArea = {0, 0, 0, 255};
constexpr int kHandle = 3;
constexpr uint16_t kEdgeWidth = 2;

AVBased::RectF edges(float l, float t, float r, float b) {
    AVBased::RectF out;
    out.left = l;
    out.top = t;
    out.right = r;
    out.bottom = b;
    return out;
}

void line(AVBased::IVideoDriver* d, float x0, float y0, float x1, float y1,
          const AVBased::ColorRGBA& color, uint16_t pattern, uint16_t width) {
    AVBased::PointF from;
    from.x = x0;
    from.y = y0;
    AVBased::PointF to;
    to.x = x1;
    to.y = y1;
    d->DrawLine(&from, &to, &color, pattern, width);
}

}  // namespace

int VideoEditorDialog::ProcessPreviewFrame(void* user, AVBased::IRawVideoFrame* frame) {
    auto* dialog = static_cast<VideoEditorDialog*>(user);
    return dialog != nullptr ? dialog->processFrame(frame) : 0;
}

void VideoEditorDialog::ProcessPreviewSound(void* user, int16_t* samples, int byteCount, int, int,
                                            int) {
    auto* dialog = static_cast<VideoEditorDialog*>(user);
    if (dialog == nullptr || samples == nullptr || byteCount <= 0) {
        return;
    }
    scalePcmVolume(samples, static_cast<unsigned>(byteCount),
                   static_cast<unsigned>(std::max(dialog->m_nVolumePercent.load(), 0)));
}

int VideoEditorDialog::processFrame(AVBased::IRawVideoFrame* frame) {
    AVBased::IVideoDriver* o = m_pOriginalPreview->GetVideoDriver();
    AVBased::IVideoDriver* u = m_pOutputPreview->GetVideoDriver();
    if (frame == nullptr || o == nullptr || u == nullptr) {
        return 0;
    }
    // Played on past the end point: not in the output, so not shown (the
    // editor timer stops the player). Still pictures are shown anywhere.
    const int64_t end = m_nPlayEndMs.load();
    if (end >= 0 && frame->GetTimeStamp() >= end) {
        AVBased::IPlayer* player = GetPlayer();
        if (player != nullptr && player->GetState() == AVBased::PLAYER_PLAYING) {
            return 0;
        }
    }
    const EditSnapshot settings = m_snapshot.get();

    // 1. Every step works on 32-bit pictures.
    if (frame->GetPixelFormat() != AVBased::PIXEL_FORMAT_RGB32 && m_pImageConverter != nullptr) {
        AVBased::IRawVideoFrame* converted = m_pImageConverter->Convert(frame);
        if (converted == nullptr) {
            return 0;
        }
        frame = converted;
    }

    // 2. The source as it is, with the crop frame.
    if (!o->BeginFrame()) {
        return 0;
    }
    const AVBased::RectF display = m_pOriginalPreview->GetDisplayRect();
    o->DrawFrame(frame, 0, &display);
    if (settings.cropFrame) {
        DrawCropFrame(o, settings);
    }
    const bool outputOpen = u->BeginFrame();
    const AVBased::RectF r0 = m_pOutputPreview->GetDisplayRect();

    // 3. Crop.
    int fw = 0;
    int fh = 0;
    frame->GetSize(&fw, &fh);
    const CropGeometry::Margins margins =
        CropGeometry::SafeMargins(CropGeometry::CropMargins(settings.crop, fw, fh), fw, fh);
    if (m_pCropPan != nullptr &&
        m_pCropPan->SetMargins(margins.left, margins.top, margins.right, margins.bottom)) {
        if (AVBased::IRawVideoFrame* cropped = m_pCropPan->Crop(frame)) {
            frame = cropped;
        }
    }

    // 4. Effects, with the settings of one whole change. A quarter turn
    // makes wide pixels tall.
    double pixelAspect = settings.pixelAspect;
    if (m_pEffectsProc != nullptr) {
        TarvoBased::CXMutexLocker lock(m_pEffectsLock.get());
        m_pEffectsProc->ProcFrame(frame);
        if ((m_bRotateDir1 || m_bRotateDir2) && pixelAspect > 0) {
            pixelAspect = 1.0 / pixelAspect;
        }
    }

    // 5 and 6. The image watermark, then the text watermark, each drawn
    // only when on (the steps run either way).
    if (m_pWatermarks != nullptr) {
        m_pWatermarks->Apply(settings.image, settings.text, frame);
    }

    // 7. Subtitles.
    if (settings.subtitles) {
        std::lock_guard<std::mutex> lock(m_subtitleLock);
        if (m_pSubtitlePainter != nullptr) {
            if (AVBased::IRawVideoFrame* painted = m_pSubtitlePainter->Overlay(frame)) {
                frame = painted;
            }
        }
    }

    // 8 to 10. The output area and the picture in it. Fit keeps the shape
    // of the picture as edited and seen: the crop's, its pixels' shape
    // counted, turned with a quarter turn.
    if (outputOpen) {
        int editedWidth = 0;
        int editedHeight = 0;
        frame->GetSize(&editedWidth, &editedHeight);
        const AVBased::RectF widget = m_pOriginalPreview->GetWidgetRect();
        const PreviewGeometry::OutputLayout layout = PreviewGeometry::LayoutOutput(
            widget.right - widget.left, widget.bottom - widget.top, settings.outputAspect,
            settings.stretch, editedWidth * pixelAspect, editedHeight);
        u->FillRect(&r0, &settings.background);
        u->FillRect(&layout.fill, &kOutputArea);
        if (u->DrawFrame(frame, 0, &layout.target)) {
            // 11. The marker around the watermark being edited.
            DrawWatermarkMarker(u, settings, layout.target, editedWidth, editedHeight);
        }
        u->EndFrame();
    }
    return o->EndFrame() ? 1 : 0;
}

void VideoEditorDialog::DrawCropFrame(AVBased::IVideoDriver* o, const EditSnapshot& settings) {
    const AVBased::RectF display = m_pOriginalPreview->GetDisplayRect();
    const AVBased::RectF crop =
        CropGeometry::ToWidget(settings.crop, display, settings.sourceWidth, settings.sourceHeight);
    m_pOriginalPreview->NotifyCropRect(crop);
    const AVBased::RectF widget = m_pOriginalPreview->GetWidgetRect();
    const float w = std::trunc(widget.right);
    const float h = std::trunc(widget.bottom);
    const float L = std::trunc(crop.left);
    const float T = std::trunc(crop.top);
    const float R = std::trunc(crop.right);
    const float B = std::trunc(crop.bottom);

    const AVBased::RectF shades[4] = {edges(0, 0, w, T), edges(0, B, w, h), edges(0, T, L, B),
                                      edges(R, T, w, B)};
    for (const AVBased::RectF& shade : shades) {
        o->FillRect(&shade, &kShade);
    }

    const AVBased::ColorRGBA& green = settings.cropColor;
    const float midX = std::trunc((L + R) / 2);
    const float midY = std::trunc((T + B) / 2);
    const float right = R - 1;
    const float bottom = B - 1;
    // The eight handles, clockwise from the top-left corner.
    const float handles[8][2] = {{L, T},          {midX, T},      {right, T},  {right, midY},
                                 {right, bottom}, {midX, bottom}, {L, bottom}, {L, midY}};
    for (const auto& p : handles) {
        const float x0 = p[0] - kHandle;
        const float y0 = p[1] - kHandle;
        const float x1 = p[0] + kHandle;
        const float y1 = p[1] + kHandle;
        line(o, x0, y0, x1, y0, green, AVBased::IVideoDriver::LINE_SOLID, 1);
        line(o, x1, y0, x1, y1, green, AVBased::IVideoDriver::LINE_SOLID, 1);
        line(o, x1, y1, x0, y1, green, AVBased::IVideoDriver::LINE_SOLID, 1);
        line(o, x0, y1, x0, y0, green, AVBased::IVideoDriver::LINE_SOLID, 1);
    }
    // The sides between neighbouring handles, dashed, 3 pixels short of each.
    for (int i = 0; i < 8; ++i) {
        const float* a = handles[i];
        const float* b = handles[(i + 1) % 8];
        const float dx = b[0] > a[0] ? kHandle : b[0] < a[0] ? -kHandle : 0;
        const float dy = b[1] > a[1] ? kHandle : b[1] < a[1] ? -kHandle : 0;
        line(o, a[0] + dx, a[1] + dy, b[0] - dx, b[1] - dy, green,
             AVBased::IVideoDriver::LINE_DASHED, kEdgeWidth);
    }
}
