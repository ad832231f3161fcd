#include "PlayerEditorOutputFrame.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace {

// Rounded to the nearest pixel: a box drawn at whole screen pixels maps back
// to the picture pixel it was drawn for, so a drag that does not move along
// an axis leaves that value as it was.
int clampTo(double value, unsigned maximum) {
    const double cut = std::round(value);
    if (cut < 0) {
        return 0;
    }
    return cut > maximum ? static_cast<int>(maximum) : static_cast<int>(cut);
}

bool near(int a, int b) {
    return std::abs(a - b) <= PlayerEditorOutputFrame::kEdgeDistance;
}

}  // namespace

PlayerEditorOutputFrame::PlayerEditorOutputFrame(QWidget* parent) : QFrame(parent) {
    setMouseTracking(true);
    m_pVideoDriver = new AVBased::QTVideoDriver(this);
}

PlayerEditorOutputFrame::~PlayerEditorOutputFrame() {
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->Release();
        m_pVideoDriver = nullptr;
    }
}

AVBased::RectF PlayerEditorOutputFrame::GetDisplayRect() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_drawingRect;
}

void PlayerEditorOutputFrame::SetWatermarkRect(const QRect& box) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_watermarkBox = box;
}

QRect PlayerEditorOutputFrame::GetWatermarkRect() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_watermarkBox;
}

void PlayerEditorOutputFrame::SetCropWidth(unsigned width) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_nCropWidth = width;
    updateRatios();
}

void PlayerEditorOutputFrame::SetCropHeight(unsigned height) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_nCropHeight = height;
    updateRatios();
}

void PlayerEditorOutputFrame::SetPictureRect(const QRectF& rect) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_pictureRect = rect;
    updateRatios();
}

void PlayerEditorOutputFrame::updateRatios() {
    const bool picture = !m_pictureRect.isEmpty();
    // The widget's size as the frame's drawing rectangle holds it (any
    // thread may call; geometry() is the GUI thread's).
    const double shownWidth =
        picture ? m_pictureRect.width() : double(m_drawingRect.right - m_drawingRect.left);
    const double shownHeight =
        picture ? m_pictureRect.height() : double(m_drawingRect.bottom - m_drawingRect.top);
    m_dHorizontalRatio = shownWidth > 0 ? m_nCropWidth / shownWidth : 1.0;
    m_dVerticalRatio = shownHeight > 0 ? m_nCropHeight / shownHeight : 1.0;
}

double PlayerEditorOutputFrame::GetHorizontalRatio() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_dHorizontalRatio;
}

double PlayerEditorOutputFrame::GetVerticalRatio() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_dVerticalRatio;
}

void PlayerEditorOutputFrame::SetSourceWidth(unsigned width) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_nMaxX = width;
}

void PlayerEditorOutputFrame::SetSourceHeight(unsigned height) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_nMaxY = height;
}

int PlayerEditorOutputFrame::mapX(int x) const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return clampTo((x - m_pictureRect.left()) * m_dHorizontalRatio, m_nMaxX);
}

int PlayerEditorOutputFrame::mapY(int y) const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return clampTo((y - m_pictureRect.top()) * m_dVerticalRatio, m_nMaxY);
}

int PlayerEditorOutputFrame::mapWidth(int width) const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return clampTo(width * m_dHorizontalRatio, m_nMaxX);
}

int PlayerEditorOutputFrame::mapHeight(int height) const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return clampTo(height * m_dVerticalRatio, m_nMaxY);
}

void PlayerEditorOutputFrame::SetFrameImage(const QImage& image) {
    TarvoBased::CXMutexLocker lock(&m_frameImageLock);
    m_frameImage = image.copy();
}

void PlayerEditorOutputFrame::ClearFrameImage() {
    {
        TarvoBased::CXMutexLocker lock(&m_frameImageLock);
        m_frameImage = QImage();
    }
    update();
}

void PlayerEditorOutputFrame::RequestFrameRepaint() {
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

QImage PlayerEditorOutputFrame::GetFrameImage() const {
    TarvoBased::CXMutexLocker lock(&m_frameImageLock);
    return m_frameImage;
}

void PlayerEditorOutputFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QImage picture = GetFrameImage();
    if (!picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), picture);
    }
}

void PlayerEditorOutputFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AVBased::RectF rect;
    rect.right = static_cast<float>(width());
    rect.bottom = static_cast<float>(height());
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_drawingRect = rect;
        updateRatios();
    }
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->SetDisplayRect(&rect);
    }
}

void PlayerEditorOutputFrame::takeAnchor(const QRect& box, const QPoint& p) {
    m_nBoxLeftAtPress = box.left();
    m_nBoxTopAtPress = box.top();
    m_pressPoint = p;
}

void PlayerEditorOutputFrame::textMove(const QPoint& p, const QRect& box) {
    qDebug("%s", Q_FUNC_INFO);
    if (m_bTextLeft) {
        emit TextWatermarkXValueChanged(mapX(p.x()));
    } else if (m_bTextTop) {
        emit TextWatermarkYValueChanged(mapY(p.y()));
    } else if (m_bTextMove) {
        emit TextWatermarkXValueChanged(mapX(m_nBoxLeftAtPress + p.x() - m_pressPoint.x()));
        emit TextWatermarkYValueChanged(mapY(m_nBoxTopAtPress + p.y() - m_pressPoint.y()));
    } else if (near(box.left(), p.x())) {
        setCursor(Qt::SizeHorCursor);
    } else if (near(box.top(), p.y())) {
        setCursor(Qt::SizeVerCursor);
    } else if (box.contains(p)) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void PlayerEditorOutputFrame::imageMove(const QPoint& p, const QRect& box) {
    if (m_bImageLeft) {
        emit ImageWatermarkXValueChanged(mapX(p.x()));
    } else if (m_bImageTop) {
        emit ImageWatermarkYValueChanged(mapY(p.y()));
    } else if (m_bImageCorner) {
        const int width = m_boxAtPress.width() + p.x() - m_pressPoint.x();
        const int height = m_boxAtPress.height() + p.y() - m_pressPoint.y();
        emit ImageWatermarkWidthValueChanged(mapWidth(width));
        emit ImageWatermarkHeightValueChanged(mapHeight(height));
    } else if (m_bImageMove) {
        emit ImageWatermarkXValueChanged(mapX(m_nBoxLeftAtPress + p.x() - m_pressPoint.x()));
        emit ImageWatermarkYValueChanged(mapY(m_nBoxTopAtPress + p.y() - m_pressPoint.y()));
    } else if (near(box.left(), p.x())) {
        setCursor(Qt::SizeHorCursor);
    } else if (near(box.top(), p.y())) {
        setCursor(Qt::SizeVerCursor);
    } else if (near(box.right(), p.x()) && near(box.bottom(), p.y())) {
        takeAnchor(box, p);
        setCursor(Qt::SizeFDiagCursor);
    } else if (box.contains(p)) {
        takeAnchor(box, p);
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

bool PlayerEditorOutputFrame::takesMouse() const {
    return m_bTextMarker || m_bImageMarker;
}

void PlayerEditorOutputFrame::mouseMoveEvent(QMouseEvent* event) {
    const QRect box = GetWatermarkRect();
    if (m_bTextMarker) {
        textMove(event->pos(), box);
    } else if (m_bImageMarker) {
        imageMove(event->pos(), box);
    }
    if (m_bPressTaken) {
        // The window must not move under a drag the frame took.
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void PlayerEditorOutputFrame::mousePressEvent(QMouseEvent* event) {
    const Qt::CursorShape shape = cursor().shape();
    const QRect box = GetWatermarkRect();
    if (m_bTextMarker) {
        qDebug("%s: text", Q_FUNC_INFO);
        if (shape == Qt::SizeHorCursor) {
            m_bTextLeft = true;
        } else if (shape == Qt::SizeVerCursor) {
            m_bTextTop = true;
        } else if (shape == Qt::PointingHandCursor) {
            takeAnchor(box, event->pos());
            m_bTextMove = true;
        }
    } else if (m_bImageMarker) {
        qDebug("%s: image", Q_FUNC_INFO);
        if (shape == Qt::SizeHorCursor) {
            m_bImageLeft = true;
        } else if (shape == Qt::SizeVerCursor) {
            m_bImageTop = true;
        } else if (shape == Qt::PointingHandCursor) {
            m_bImageMove = true;
        } else if (shape == Qt::SizeFDiagCursor) {
            m_boxAtPress = box;
            m_bImageCorner = true;
        }
    }
    // With a watermark to place the frame is a work surface: a press on it
    // is its own, not the frameless window's drag.
    if (takesMouse() && event->button() == Qt::LeftButton) {
        m_bPressTaken = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void PlayerEditorOutputFrame::mouseReleaseEvent(QMouseEvent* event) {
    m_bTextLeft = m_bTextTop = m_bTextMove = false;
    m_bImageLeft = m_bImageTop = m_bImageCorner = m_bImageMove = false;
    m_pressPoint = QPoint();
    m_nBoxLeftAtPress = 0;
    m_nBoxTopAtPress = 0;
    m_boxAtPress = QRect();
    if (m_bPressTaken && event->button() == Qt::LeftButton) {
        m_bPressTaken = false;
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
