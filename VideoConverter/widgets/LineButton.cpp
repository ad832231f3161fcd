#include "LineButton.h"

LineButton::LineButton(QWidget* parent) : QToolButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
}

LineButton::~LineButton() = default;

QSize LineButton::sizeHint() const {
    return iconSize();
}

void LineButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
}
