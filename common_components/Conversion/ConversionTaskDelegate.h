// ConversionTaskDelegate: draws the progress column of the conversion
// window's task list as a progress bar read from the row's task record;
// every other column is drawn as usual. GUI thread only.
#pragma once

#include <QItemDelegate>

class ConversionTaskDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The bar's value for a record's progress and state: the whole percent,
    // wrapped below 100 unless exactly 100 (the sign stays), and 100 for a
    // finished task.
    static int barValue(double progress, int state);
};
