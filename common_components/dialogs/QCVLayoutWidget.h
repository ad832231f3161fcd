// QCVLayoutWidget: the vertical list that holds the rows of one page of the
// multi-stream dialog. Rows stack from the top in the order they are added,
// above a spacer that takes the rest of the height. The layout takes
// ownership of every row added. GUI thread only.
#pragma once

#include <QWidget>

class QVBoxLayout;

class QCVLayoutWidget : public QWidget {
    Q_OBJECT
public:
    explicit QCVLayoutWidget(QWidget* parent = nullptr);
    ~QCVLayoutWidget() override;

    // Appends widget just above the spacer; the list owns it from now on.
    void AddWidget(QWidget* widget);
    // Inserts widget at index (clamped to the rows there are).
    void InsertWidget(QWidget* widget, int index);
    void SetSpacing(int spacing);
    // The number of rows (the spacer not counted).
    int WidgetCount() const;

private:
    QVBoxLayout* m_pLayout = nullptr;
};
