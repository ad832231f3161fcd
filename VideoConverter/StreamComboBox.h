// StreamComboBox: a stream box of the main window's input bar (audio, video,
// subtitles). When the bar gives it less room than its current entry needs,
// the closed box shows the entry with its runs of blanks made one and, if it
// still does not fit, cut short with an ellipsis rather than clipped
// mid-letter; the open list is sized by the window and shows whole entries.
// GUI thread.
#pragma once

#include <QComboBox>

class StreamComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit StreamComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
