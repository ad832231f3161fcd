#include "LineEditEx.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "LineButton.h"

LineEditEx::LineEditEx(QWidget* parent) : QLineEdit(parent), m_bShowHint(false), m_strHint() {
    m_pClearButton = new LineButton(this);
    m_pClearButton->setCursor(Qt::ArrowCursor);
    connect(m_pClearButton, &LineButton::clicked, this, &LineEditEx::clear);

    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The left padding keeps the text clear of the button.
    setStyleSheet(
        QString("min-height: %1px;padding-top: 1px;padding-bottom: 1px;padding-left: %2px;")
            .arg(fontMetrics().height() + 2 * frameWidth, 0, 10, QChar(' '))
            .arg(m_pClearButton->sizeHint().width() + 1, 0, 10, QChar(' ')));
    m_bShowHint = true;
    update();
}

LineEditEx::~LineEditEx() = default;

void LineEditEx::clear() {
    QLineEdit::clear();
    m_bShowHint = true;
    update();
    setFocus(Qt::MouseFocusReason);
}

void LineEditEx::setHintText(const QString& hint) {
    m_strHint = hint;
}

QString LineEditEx::hintText() const {
    return m_strHint;
}

void LineEditEx::setHintVisible(bool visible) {
    m_bShowHint = visible;
    update();
}

LineButton* LineEditEx::clearButton() const {
    return m_pClearButton;
}

void LineEditEx::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pClearButton->resize(height(), height());
    m_pClearButton->move(0, 0);
}

void LineEditEx::focusInEvent(QFocusEvent* event) {
    if (m_bShowHint) {
        m_bShowHint = false;
        update();
    }
    QLineEdit::focusInEvent(event);
}

void LineEditEx::focusOutEvent(QFocusEvent* event) {
    if (text().isEmpty()) {
        m_bShowHint = true;
        update();
    }
    QLineEdit::focusOutEvent(event);
}

void LineEditEx::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!m_bShowHint || hasFocus() || !text().isEmpty()) {
        return;
    }
    QStyleOption option(1, QStyleOption::SO_Default);
    option.initFrom(this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area.setLeft(area.left() + 3);
    area.setRight(area.right() + m_pClearButton->width() + 1);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(area, m_strHint, QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
}
