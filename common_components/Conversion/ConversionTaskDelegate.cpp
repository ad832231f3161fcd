/*
 * Takes the record from the index's internal pointer for column 2 and paints it as a bar in the
 * application's style; other columns go to QItemDelegate.
 */
#include "ConversionTaskDelegate.h"

#include <QApplication>
#include <QStyleOptionProgressBar>

#include "ConversionItem.h"

int ConversionTaskDelegate::barValue(double progress, int state) {
    if (state == AVBased::CONVERT_TASK_FINISHED) {
        return 100;
    }
    // The cast cuts toward zero: 42.9 gives 42, and 100.9 gives 100, which is kept. 250 wraps to
    // 50 and -130 to -30.
    int value = static_cast<int>(progress);
    if (value != 100) {
        value %= 100;
    }
    return value;
}

void ConversionTaskDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (index.column() != 2) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    const auto* item = static_cast<const ConversionItem*>(index.internalPointer());
    if (item == nullptr || item->taskInfo == nullptr) {
        return;
    }
    const int value = barValue(item->taskInfo->progress.load(), item->taskInfo->state.load());

    QStyleOptionProgressBar bar;
    bar.state = QStyle::State_Enabled;
    bar.direction = QApplication::layoutDirection();
    bar.rect = option.rect;
    bar.fontMetrics = QFontMetrics(QApplication::font());
    bar.minimum = 0;
    bar.maximum = 100;
    // The bar stops at its minimum but the text keeps the sign: -30 draws an empty bar labelled
    // "-30%".
    bar.progress = value < 0 ? 0 : value;
    bar.text = QString::number(value) + QLatin1Char('%');
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}
