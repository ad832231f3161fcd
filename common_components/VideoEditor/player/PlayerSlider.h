// PlayerSlider: the preview pane's seek slider (0 to 10000, tracking off).
// A left click jumps to the clicked place when that is far from the handle,
// and the begin and end of every left press and release are announced, so
// that the pane can stop following the player while the user drags and seek
// once on release. The wheel does nothing.
//
// A child of the pane's form. GUI thread.
#pragma once

#include <QSlider>

class PlayerSlider : public QSlider {
    Q_OBJECT
public:
    // A click moves the handle only when it lands more than this many units
    // away from it.
    static constexpr int kJumpDistance = 300;
    static constexpr int kMaximum = 10000;

    explicit PlayerSlider(QWidget* parent = nullptr);

signals:
    void signal_mousePress_begin();
    void signal_mousePress_end();
    void signal_mouseRelease_begin();
    void signal_mouseRelease_end();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
