/*
 * Draws a scroll bar with two trim handles from skin pictures and turns mouse input into a play
 * position and two ratios. The ratios are what is stored, and the handle rectangles follow from
 * them: a paint reads the slider's size from the style and places both handles afresh. A press
 * either grabs a handle, which dragHandle then follows through moves and release, or moves the
 * position and goes on to QScrollBar. When a handle is released, the bar's value is set to the
 * handle's position, so the owner learns of it through valueChanged.
 */
#include "TrimBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

TrimBar::TrimBar(QWidget* parent) : QScrollBar(parent) {
    init();
}

TrimBar::TrimBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    init();
}

void TrimBar::init() {
    // With tracking off, dragging the slider emits sliderMoved and the value follows on release,
    // so the owner can tell a drag from a click.
    setTracking(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setMinimum(0);
    setMaximum(kMaximum);
    setMinimumHeight(kHeight);
    setMaximumHeight(kHeight);
}

QRect TrimBar::grooveRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
}

QRect TrimBar::sliderRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // An odd width grows by one pixel so that half() splits it evenly: 15 becomes 16, two halves
    // of 8.
    if (slider.width() % 2 != 0) {
        slider.setRight(slider.right() + 1);
    }
    return slider;
}

// The pixels the slider's centre can travel, and so the scale of both ratios: a groove of 800 with
// a slider of 16 gives 784. m_slider comes from the last paint; before the first it is empty and
// the span is the whole groove.
int TrimBar::span() const {
    return grooveRect().width() - m_slider.width();
}

// Both handles get the size of the start picture and take their vertical position from m_nTrimPos
// now, so trimPos has to be set first. A picture that fails to load empties both rectangles, and
// the placing methods then do nothing.
void TrimBar::setTrimStart(const QString& path) {
    m_trimStart = path;
    const QPixmap picture(path);
    m_startHandle = QRect(0, m_nTrimPos, picture.width(), picture.height());
    m_endHandle = QRect(width() - picture.width(), m_nTrimPos, picture.width(), picture.height());
    if (picture.isNull()) {
        m_startHandle = m_endHandle = QRect();
    }
}

// The start handle marks its point with its right edge. With a groove from 0, a slider of 16 and a
// span of 784, ratio 0.25 gives offset 196 and right edge 204. It stops at the end handle's left
// edge.
void TrimBar::placeStartHandle(double offset) {
    if (m_startHandle.isNull()) {
        return;
    }
    const QRect g = grooveRect();
    const int wanted = static_cast<int>(std::trunc(g.left() + half() + offset));
    m_startHandle.moveRight(std::max(g.left() + half(), std::min(m_endHandle.left(), wanted)));
}

// The end handle marks its point with its left edge. Its right-hand limit is the place of ratio 1:
// in the same groove of 800, 8 + 784 and 800 - 8 are both 792.
void TrimBar::placeEndHandle(double offset) {
    if (m_endHandle.isNull()) {
        return;
    }
    const QRect g = grooveRect();
    const int wanted = static_cast<int>(std::trunc(g.left() + half() + offset));
    m_endHandle.moveLeft(std::max(m_startHandle.right(), std::min(g.right() + 1 - half(), wanted)));
}

void TrimBar::setStartRatio(double ratio) {
    m_dStartRatio = std::max(0.0, std::min(ratio, m_dEndRatio));
    placeStartHandle(span() * m_dStartRatio);
    update();
}

void TrimBar::setEndRatio(double ratio) {
    m_dEndRatio = std::max(m_dStartRatio, std::min(1.0, ratio));
    placeEndHandle(span() * m_dEndRatio);
    update();
}

double TrimBar::startRatio() const {
    return std::max(0.0, std::min(m_dStartRatio, m_dEndRatio));
}

double TrimBar::endRatio() const {
    return std::max(m_dStartRatio, std::min(1.0, m_dEndRatio));
}

// Start 0 and end 1 pass the clamping whatever the range was before.
void TrimBar::resetRange() {
    setStartRatio(0.0);
    setEndRatio(1.0);
    update();
}

void TrimBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    // half() and span() read m_slider, so it is refreshed before anything is placed.
    m_slider = sliderRect();
    const QRect g = grooveRect();

    const QPixmap gone(m_trimGone);
    const QRect bar(g.left(), m_nTrimBgPos, g.width(), gone.height());
    placeStartHandle(span() * m_dStartRatio);
    placeEndHandle(span() * m_dEndRatio);
    if (m_bHandlesEnabled) {
        painter.drawPixmap(m_startHandle.topLeft(), QPixmap(m_trimStart));
        painter.drawPixmap(m_endHandle.topLeft(), QPixmap(m_trimEnd));
    }
    const QPixmap background(m_trimBg);
    if (!background.isNull()) {
        const QRect narrowed(QPoint(g.left() + half(), bar.top()),
                             QPoint(g.right() - half(), bar.bottom()));
        painter.drawPixmap(narrowed, background);
    }
    // The strip between the handles' inner edges is painted over the background, also while the
    // handles themselves are switched off.
    const int keptLeft = m_startHandle.right();
    const int keptWidth = m_endHandle.left() - keptLeft;
    if (!gone.isNull() && keptWidth > 0 && bar.height() > 0) {
        painter.drawPixmap(
            keptLeft, m_nTrimBgPos,
            gone.scaled(keptWidth, bar.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    const QPixmap marker(m_trimSlider);
    if (!marker.isNull()) {
        const int x = (m_slider.left() + m_slider.right()) / 2 - marker.width() / 2;
        const int y = (m_slider.top() + m_slider.bottom()) / 2 - marker.height() / 2;
        painter.drawPixmap(x, y, marker);
    }
}

void TrimBar::mousePressEvent(QMouseEvent* event) {
    if (!m_bHandlesEnabled) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // The start handle is tested first and wins where the two overlap. Returning keeps the
        // press from QScrollBar, which would treat it as a press on the scroll bar.
        if (m_startHandle.contains(event->pos())) {
            m_bDraggingStart = true;
            m_bHandlePressed = true;
            m_nLastDragged = HANDLE_START;
            return;
        }
        if (m_endHandle.contains(event->pos())) {
            m_bDraggingEnd = true;
            m_bHandlePressed = true;
            m_nLastDragged = HANDLE_END;
            return;
        }
        const QRect g = grooveRect();
        const int range = maximum() - minimum();
        if (g.width() > 0) {
            // x 200 in a groove of 800 gives 2500. A result close to the present position is
            // dropped below, so that grabbing the slider does not make it jump.
            const int v = static_cast<int>(
                std::trunc(minimum() + double(event->pos().x() - g.left()) / g.width() * range));
            if (v > maximum()) {
                setValue(maximum());
                setSliderPosition(maximum());
            } else if (v < minimum()) {
                setValue(minimum());
                setSliderPosition(minimum());
            } else if (std::abs(v - sliderPosition()) > kJumpDistance) {
                setValue(v);
                setSliderPosition(v);
            }
        }
    }
    QScrollBar::mousePressEvent(event);
}

void TrimBar::mouseMoveEvent(QMouseEvent* event) {
    dragHandle(event, false);
    QScrollBar::mouseMoveEvent(event);
    update();
}

void TrimBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // The drag flags must still be set here, as dragHandle returns at once without them.
        dragHandle(event, true);
    }
    m_bDraggingStart = false;
    m_bDraggingEnd = false;
    m_bHandlePressed = false;
    update();
}

void TrimBar::dragHandle(QMouseEvent* event, bool release) {
    if (!m_bDraggingStart && !m_bDraggingEnd) {
        return;
    }
    const QRect g = grooveRect();
    const int x = event->pos().x();
    const int range = maximum() - minimum();
    const int sp = span();
    if (sp <= 0 || range <= 0) {
        return;  // a bar too small to place anything on
    }
    // The inverse of the placing methods: x 204 less 8 for half the slider is 196 of 784 pixels,
    // which gives 2500 of 10000.
    const int v0 = qRound(double(range) * (x - half() - g.left()) / sp);
    double ratio = 0.0;
    if (m_bDraggingStart) {
        if (!m_startHandle.contains(event->pos())) {
            m_startHandle.moveLeft(std::max(g.left() + half(), std::min(m_endHandle.left(), x)));
        }
        // The setter stops the ratio at the other handle and places this one. The clamped ratio is
        // read back, so the release uses the place where the handle really stands.
        setStartRatio(double(std::min(maximum(), v0)) / range);
        ratio = startRatio();
    } else {
        if (!m_endHandle.contains(event->pos())) {
            m_endHandle.moveLeft(std::max(m_startHandle.right(),
                                          std::min(g.right() + 1 - m_slider.width() + half(), x)));
        }
        setEndRatio(double(std::min(maximum(), v0 + minimum())) / range);
        ratio = endRatio();
    }
    if (release) {
        // The position jumps to the handle where it stopped (a handle
        // pushed against the other stops there, the pointer may go on).
        // The owner hears of it even when the position was there already:
        // it shows that picture and the trim times then.
        const int v = minimum() + qRound(ratio * range);
        // setValue stays silent for an unchanged value and emits for a changed one, so the owner
        // gets the signal either way.
        if (v == value()) {
            emit valueChanged(v);
        }
        setValue(v);
        setSliderPosition(v);
    }
}

void TrimBar::resizeEvent(QResizeEvent* event) {
    // The handles are not moved here: the repaint after a resize places them from the ratios.
    QWidget::resizeEvent(event);
}
