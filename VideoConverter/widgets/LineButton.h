// LineButton: the tool button LineEditEx embeds at its left edge. It takes
// no keyboard focus and asks for exactly its icon size.
#pragma once

#include <QToolButton>

class LineButton : public QToolButton {
    Q_OBJECT

public:
    explicit LineButton(QWidget* parent);
    ~LineButton() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
