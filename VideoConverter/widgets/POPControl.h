// POPControl: a pop-up frame that opens below or above an anchor widget,
// keeps to the screen by clipping its size (never by moving sideways), and
// closes on a click outside it or on Escape, emitting popCloseUp().
//
// Toggle pattern: the anchor (a button) calls popUp when clicked. A click on
// the anchor while the frame is open reaches the frame first, which notes it
// and closes; the anchor's own handler then calls popUp, which only clears
// the note, so the frame stays closed. The owner fills gridLayout().
// GUI thread only.
#pragma once

#include <QFrame>

class QGridLayout;

class POPControl : public QFrame {
    Q_OBJECT

public:
    explicit POPControl(QWidget* parent);
    ~POPControl() override;

    void popUp(QWidget* anchor, bool preferBelow);
    void hidePopup();
    bool isAnchorPressed() const { return m_bAnchorPressed; }
    QGridLayout* gridLayout() const { return m_pGridLayout; }

signals:
    void popCloseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_pAnchor;
    bool m_bAnchorPressed;
    QGridLayout* m_pGridLayout;
};
