// PlayerEditorOutputFrame: the video editor's right-hand preview. The
// editor's per-frame pipeline draws the edited picture into it through the
// frame's own video driver (the program's Qt driver), and tells it where the
// current watermark's box lies on screen and how screen pixels map to the
// picture's pixels. With a watermark switch on, the frame shows resize and
// move cursors over that box, and dragging emits the new position or size in
// picture pixels (clamped to 0..the source size); with a switch on, the
// frame keeps the mouse it is pressed with, so dragging on it never moves
// the frameless window it sits in. Where the picture does not
// fill the frame (letterboxed, or Fit with another shape) the pipeline also
// tells where it is drawn: positions count from its corner and the ratios
// are picture size / drawn size, so the box follows the pointer.
//
// Threads: the pipeline (the player's thread) writes the box, the crop size
// and the ratios and reads the driver and the drawing rectangle; the mouse
// handlers read them in the GUI thread. All of them are guarded by one lock,
// so each side sees whole values. The driver hands its pictures over from
// the player's thread (SetFrameImage); everything else is GUI thread.
//
// Ownership: the driver is the frame's, released by its destructor; the
// owner stops the player that draws into it before the frame goes.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <mutex>

#include "AVBased/videodriver.h"
#include "avbase_qtvideodriver.h"
#include "sysutils_sync.h"

class PlayerEditorOutputFrame : public QFrame, public AVBased::IQtFrameTarget {
    Q_OBJECT
public:
    // Distance in pixels within which the pointer is on an edge or corner.
    static constexpr int kEdgeDistance = 5;

    explicit PlayerEditorOutputFrame(QWidget* parent = nullptr);
    ~PlayerEditorOutputFrame() override;

    // Null when no driver could be made.
    AVBased::IVideoDriver* GetVideoDriver() const { return m_pVideoDriver; }
    // (0, 0, width, height) of the frame; any thread.
    AVBased::RectF GetDisplayRect() const;

    // The current watermark's box in widget coordinates; any thread.
    void SetWatermarkRect(const QRect& box);
    QRect GetWatermarkRect() const;
    // The picture size the frame shows; the ratios become size / drawn size
    // (the widget's size while no picture rectangle is set). Any thread.
    void SetCropWidth(unsigned width);
    void SetCropHeight(unsigned height);
    // Where the picture is drawn, in widget coordinates; an empty rectangle
    // stands for the whole widget. Any thread.
    void SetPictureRect(const QRectF& rect);
    double GetHorizontalRatio() const;
    double GetVerticalRatio() const;
    // The source size: emitted values are clamped to it.
    void SetSourceWidth(unsigned width);
    void SetSourceHeight(unsigned height);

    void SetTextWatermarkMarker(bool on) { m_bTextMarker = on; }
    bool GetTextWatermarkMarker() const { return m_bTextMarker; }
    void SetImageWatermarkMarker(bool on) { m_bImageMarker = on; }
    bool GetImageWatermarkMarker() const { return m_bImageMarker; }
    void SetStopped(bool stopped) { m_bStopped = stopped; }
    bool GetStopped() const { return m_bStopped; }
    // The pictures are painted by Qt here either way; the switch is kept for
    // the editor, which clears it each time it opens.
    void ClearNativePaint() { m_bNativePaint = false; }
    void SetNativePaint() { m_bNativePaint = true; }
    bool IsNativePaint() const { return m_bNativePaint; }

    // IQtFrameTarget: a copy of the driver's picture, painted at the next
    // paint; the repaint is queued to the GUI thread.
    void SetFrameImage(const QImage& image) override;
    void RequestFrameRepaint() override;
    QImage GetFrameImage() const;
    // Lets the stored picture go and repaints: the frame is empty again.
    // Only while no player draws into it.
    void ClearFrameImage();

signals:
    void TextWatermarkXValueChanged(int x);
    void TextWatermarkYValueChanged(int y);
    void ImageWatermarkXValueChanged(int x);
    void ImageWatermarkYValueChanged(int y);
    void ImageWatermarkWidthValueChanged(int width);
    void ImageWatermarkHeightValueChanged(int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A widget coordinate in picture pixels, clamped to 0..maximum.
    int mapX(int x) const;
    int mapY(int y) const;
    // A length on screen in picture pixels, clamped to 0..maximum.
    int mapWidth(int width) const;
    int mapHeight(int height) const;
    // The ratios from the crop size and the drawn size (lock held).
    void updateRatios();
    void textMove(const QPoint& p, const QRect& box);
    void imageMove(const QPoint& p, const QRect& box);
    void takeAnchor(const QRect& box, const QPoint& p);
    // A watermark switch is on: left presses are the frame's own.
    bool takesMouse() const;

    AVBased::IVideoDriver* m_pVideoDriver = nullptr;
    mutable std::mutex m_stateMutex;
    AVBased::RectF m_drawingRect;
    QRect m_watermarkBox;
    unsigned m_nMaxX = 0;
    unsigned m_nMaxY = 0;
    unsigned m_nCropWidth = 0;
    unsigned m_nCropHeight = 0;
    double m_dHorizontalRatio = 1.0;
    double m_dVerticalRatio = 1.0;
    QRectF m_pictureRect;

    // Drag state (GUI thread).
    QPoint m_pressPoint;
    int m_nBoxLeftAtPress = 0;
    int m_nBoxTopAtPress = 0;
    QRect m_boxAtPress;
    bool m_bTextMarker = false;
    bool m_bTextLeft = false;
    bool m_bTextTop = false;
    bool m_bTextMove = false;
    bool m_bImageMarker = false;
    bool m_bImageLeft = false;
    bool m_bImageTop = false;
    bool m_bImageCorner = false;
    bool m_bImageMove = false;
    // The frame took the left press: its moves and release are its own.
    bool m_bPressTaken = false;

    bool m_bStopped = false;
    bool m_bNativePaint = false;
    QImage m_frameImage;
    mutable TarvoBased::CXMutex m_frameImageLock;
};
