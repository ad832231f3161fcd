#include "avbase_qtvideodriver.h"

#include <QPen>
#include <QVector>

#include "AVBased/image.h"

namespace AVBased {

namespace {

// Smallest side of the picture, in pixels.
constexpr int kMinimumSide = 10;

QColor colorOf(const ColorRGBA* color) {
    return QColor(color->red, color->green, color->blue, color->alpha);
}

// The runs of a 16-bit dash pattern (lowest bit first) as Qt's dash lengths
// in pen widths: on, off, on, off, ...
QVector<qreal> dashLengths(uint16_t pattern, qreal penWidth) {
    QVector<qreal> lengths;
    bool on = true;
    int run = 0;
    // A pattern that starts with gaps is rotated so that it starts drawn.
    int start = 0;
    while (start < 16 && (pattern & (1u << start)) == 0) {
        ++start;
    }
    for (int i = 0; i < 16; ++i) {
        const bool bit = (pattern & (1u << ((start + i) % 16))) != 0;
        if (bit == on) {
            ++run;
            continue;
        }
        lengths.append(run / penWidth);
        on = bit;
        run = 1;
    }
    lengths.append(run / penWidth);
    if (lengths.size() % 2 != 0) {
        lengths.append(0);
    }
    return lengths;
}

}  // namespace

QTVideoDriver::QTVideoDriver(IQtFrameTarget* target) : target_(target) {}

QTVideoDriver::~QTVideoDriver() {
    if (painter_.isActive()) {
        painter_.end();
    }
    if (converter_ != nullptr) {
        converter_->Release();
    }
}

void QTVideoDriver::Release() {
    delete this;
}

void QTVideoDriver::SetDisplayRect(const RectF* rect) {
    if (rect == nullptr) {
        return;
    }
    lock_.Lock(-1);
    displayRect_ = *rect;
    int width = static_cast<int>(rect->right - rect->left);
    int height = static_cast<int>(rect->bottom - rect->top);
    if (width < kMinimumSide || height < kMinimumSide) {
        width = kMinimumSide;
        height = kMinimumSide;
    }
    if (picture_.width() != width || picture_.height() != height) {
        picture_ = QImage(width, height, QImage::Format_RGB32);
    }
    lock_.Unlock();
}

bool QTVideoDriver::BeginFrame() {
    lock_.Lock(-1);
    if (picture_.isNull() || !painter_.begin(&picture_)) {
        lock_.Unlock();
        return false;
    }
    drawing_ = true;
    painter_.fillRect(picture_.rect(), Qt::black);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

bool QTVideoDriver::FillRect(const RectF* rect, const ColorRGBA* color) {
    if (!drawing_ || rect == nullptr || color == nullptr) {
        return false;
    }
    painter_.fillRect(QRectF(QPointF(rect->left, rect->top), QPointF(rect->right, rect->bottom)),
                      colorOf(color));
    return true;
}

bool QTVideoDriver::DrawFrame(IRawVideoFrame* frame, int, const RectF* target) {
    if (!drawing_ || frame == nullptr) {
        return false;
    }
    const QRectF area = target != nullptr ? QRectF(QPointF(target->left, target->top),
                                                   QPointF(target->right, target->bottom))
                                          : QRectF(picture_.rect());
    if (area.width() < 1 || area.height() < 1) {
        return false;
    }
    if (frame->GetPixelFormat() != PIXEL_FORMAT_RGB32) {
        return drawConverted(
            frame, QRect(static_cast<int>(area.left()), static_cast<int>(area.top()),
                         static_cast<int>(area.width()), static_cast<int>(area.height())));
    }
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    if (data == nullptr || width <= 0 || height <= 0 || lineBytes < width * 4 || lines < height) {
        return false;
    }
    const QImage picture(data, width, height, pitch, QImage::Format_ARGB32);
    if (frame->IsTopDown()) {
        painter_.drawImage(area, picture);
    } else {
        painter_.drawImage(area, picture.mirrored(false, true));
    }
    return true;
}

bool QTVideoDriver::drawConverted(IRawVideoFrame* frame, const QRect& area) {
    // The converter makes the picture at the size it is shown, in one pass.
    if (converter_ == nullptr || converterSize_ != area.size()) {
        if (converter_ != nullptr) {
            converter_->Release();
            converter_ = nullptr;
        }
        converter_ = CreateImageConverterEx(PIXEL_FORMAT_RGB32, area.width(), area.height(), 0);
        converterSize_ = area.size();
        if (converter_ == nullptr) {
            return false;
        }
    }
    IRawVideoFrame* converted = converter_->Convert(frame);
    if (converted == nullptr) {
        return false;
    }
    int width = 0;
    int height = 0;
    converted->GetSize(&width, &height);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* data = converted->GetPlane(0, &lineBytes, &pitch, &lines);
    if (data == nullptr || width <= 0 || height <= 0 || pitch < width * 4 || lines < height) {
        return false;
    }
    const QImage picture(data, width, height, pitch, QImage::Format_ARGB32);
    if (converted->IsTopDown()) {
        painter_.drawImage(area.topLeft(), picture);
    } else {
        painter_.drawImage(area.topLeft(), picture.mirrored(false, true));
    }
    return true;
}

bool QTVideoDriver::EndFrame() {
    if (!drawing_) {
        return false;
    }
    painter_.end();
    drawing_ = false;
    if (target_ != nullptr) {
        target_->SetFrameImage(picture_);
        target_->RequestFrameRepaint();
    }
    lock_.Unlock();
    return true;
}

bool QTVideoDriver::DrawLine(const PointF* from, const PointF* to, const ColorRGBA* color,
                             uint16_t dashPattern, uint16_t width) {
    if (!drawing_ || from == nullptr || to == nullptr || color == nullptr) {
        return false;
    }
    if (dashPattern == 0) {
        // A pattern without a drawn pixel.
        return true;
    }
    const qreal penWidth = width > 0 ? width : 1;
    QPen pen(QBrush(colorOf(color)), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    if (dashPattern != LINE_SOLID) {
        pen.setDashPattern(dashLengths(dashPattern, penWidth));
    }
    painter_.setPen(pen);
    painter_.drawLine(QPointF(from->x, from->y), QPointF(to->x, to->y));
    return true;
}

}  // namespace AVBased
