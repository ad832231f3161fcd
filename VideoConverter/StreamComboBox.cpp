#include "StreamComboBox.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Room between an entry's icon and its text, as the styles draw it.
constexpr int kIconTextGap = 4;

}  // namespace

StreamComboBox::StreamComboBox(QWidget* parent) : QComboBox(parent) {}

void StreamComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - 2;  // the label is drawn one pixel in on each side
    if (!option.currentIcon.isNull()) {
        room -= option.iconSize.width() + kIconTextGap;
    }
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(option.currentText) > room) {
        // The blanks that line the entries up in the list are the first to go.
        option.currentText =
            metrics.elidedText(option.currentText.simplified(), Qt::ElideRight, qMax(0, room));
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
