#include "PlayerSlider.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

PlayerSlider::PlayerSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTracking(false);
    setRange(0, kMaximum);
}

void PlayerSlider::mousePressEvent(QMouseEvent* event) {
    const bool seeking = event->button() == Qt::LeftButton && isEnabled();
    if (seeking) {
        emit signal_mousePress_begin();
    }
    QSlider::mousePressEvent(event);
    if (seeking && width() > 0) {
        const int value = static_cast<int>(minimum() + static_cast<double>(event->x()) / width() *
                                                           (maximum() - minimum()));
        if (std::abs(value - sliderPosition()) > kJumpDistance) {
            setValue(value);
        }
    }
    emit signal_mousePress_end();
}

void PlayerSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        emit signal_mouseRelease_begin();
    }
    QSlider::mouseReleaseEvent(event);
    emit signal_mouseRelease_end();
}

void PlayerSlider::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
