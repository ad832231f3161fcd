#include "StreamComboBox.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Room between an entry's icon and its text, as the styles draw it.
constexpr int kIconTextGap = 4;

}  // namespace

StreamComboBox::StreamComboBox(QWidget* parent) : QComboBox(parent) {}

int StreamComboBox::labelRoom(const QStyleOptionComboBox& option) const {
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - 2;  // the label is drawn one pixel in on each side
    if (!option.currentIcon.isNull()) {
        room -= option.iconSize.width() + kIconTextGap;
    }
    return qMax(0, room);
}

QString StreamComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int room = labelRoom(option);
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(option.currentText) <= room) {
        return option.currentText;
    }
    return metrics.elidedText(option.currentText, Qt::ElideRight, room);
}

void StreamComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
