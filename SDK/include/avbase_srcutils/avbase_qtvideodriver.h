// QTVideoDriver: the program's own video driver. It paints each picture
// with Qt into an off-screen image the size of its display rectangle and, at
// the end of the picture, hands that image to a Qt widget (the player view
// or the editor's output frame), which paints it. Qt gives the program no
// window of its own to draw into from a foreign thread, so this is how the
// previews show video.
//
// Ownership: made with new by the widget it draws for, released with
// Release (which deletes it). The target is not owned and must outlive the
// driver. Frames handed to DrawFrame stay the caller's; a frame of another
// pixel format is converted by the driver's own image converter, whose
// result belongs to that converter (reused for the next frame, freed with
// it), so nothing is left behind per frame.
//
// Threads: SetDisplayRect may come from any thread; BeginFrame holds the
// driver's lock until EndFrame, so a new rectangle waits for the picture
// being drawn. The drawing calls of one picture come from the thread that
// called BeginFrame. The target is called from that thread.
//
// Failures: no operation throws. Drawing before the first display rectangle
// answers false and draws nothing.
#pragma once

#include <QImage>
#include <QPainter>

#include "AVBased/videodriver.h"
#include "sysutils_sync.h"

namespace AVBased {

class IImageConverter;

// What a QTVideoDriver shows its pictures on.
class IQtFrameTarget {
public:
    // Keeps a copy of image, the picture just finished (the whole display
    // rectangle). Called on the drawing thread.
    virtual void SetFrameImage(const QImage& image) = 0;
    // Has the widget repaint itself in its own thread, soon; any thread may
    // call it.
    virtual void RequestFrameRepaint() = 0;

protected:
    ~IQtFrameTarget() = default;
};

class QTVideoDriver final : public IVideoDriver {
public:
    explicit QTVideoDriver(IQtFrameTarget* target);
    QTVideoDriver(const QTVideoDriver&) = delete;
    QTVideoDriver& operator=(const QTVideoDriver&) = delete;

    void Release() override;
    // The picture becomes trunc(right - left) x trunc(bottom - top) pixels,
    // or 10 x 10 when either side is below 10. A null rect is ignored.
    void SetDisplayRect(const RectF* rect) override;
    // Takes the lock and starts a black picture; false (lock not taken)
    // before the first display rectangle.
    bool BeginFrame() override;
    bool FillRect(const RectF* rect, const ColorRGBA* color) override;
    // Draws frame scaled into target (the whole picture for a null target),
    // in display-rectangle coordinates. Rows are read with each plane's
    // pitch; a bottom-up frame is drawn upright. False when nothing was
    // drawn (no picture open, an empty target, a frame that cannot be
    // converted).
    bool DrawFrame(IRawVideoFrame* frame, int reserved, const RectF* target) override;
    // Ends the picture, hands it to the target, asks it to repaint and lets
    // the lock go; false when no picture was open.
    bool EndFrame() override;
    // Dash pattern LINE_SOLID draws a solid line, any other pattern the dash
    // its bits describe (one bit per pixel from the lowest; 0 draws
    // nothing); round caps.
    bool DrawLine(const PointF* from, const PointF* to, const ColorRGBA* color,
                  uint16_t dashPattern, uint16_t width) override;

private:
    ~QTVideoDriver();
    bool drawConverted(IRawVideoFrame* frame, const QRect& area);

    IQtFrameTarget* target_;
    IImageConverter* converter_ = nullptr;
    QSize converterSize_;
    QImage picture_;
    RectF displayRect_;
    TarvoBased::CXMutex lock_;
    QPainter painter_;
    bool drawing_ = false;
};

}  // namespace AVBased
