// StreamComboBox: a stream box of the main window's input bar (audio, video,
// subtitles). The closed box shows its current entry as it stands, blanks
// included; when the bar gives it less room than the entry needs, the entry
// is cut short with an ellipsis rather than clipped mid-letter. The open
// list is sized by the window and shows whole entries. GUI thread.
#pragma once

#include <QComboBox>

class StreamComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit StreamComboBox(QWidget* parent = nullptr);

    // The text the closed box shows now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the closed box has for its label, in pixels.
    int labelRoom(const QStyleOptionComboBox& option) const;
};
