// A desktop panel on the X server a test runs on, as a task bar is: a dock
// window along the bottom of the primary screen that reserves its height
// (_NET_WM_STRUT_PARTIAL, set with xprop), which the window manager takes
// off the work area it announces (_NET_WORKAREA, what
// QScreen::availableGeometry reports) and keeps windows out of. Needs a
// window manager (scripts/xserver-run.sh --window-manager). And where a
// widget is on that server's screen, as the server has it. GUI thread.
#pragma once

#include <QString>
#include <memory>

class QRect;
class QWidget;

// r as "x,y wxh", for messages about where a window is.
QString rectText(const QRect& r);

// Where widget (shown) is on the X server's screen, asked of the server on a
// connection of its own: its window's place there and where it lies in its
// window, whatever Qt believes of its window's place. Empty where the
// server cannot tell.
QRect serverRect(const QWidget* widget);

class DesktopPanel {
public:
    DesktopPanel();
    ~DesktopPanel();
    DesktopPanel(const DesktopPanel&) = delete;
    DesktopPanel& operator=(const DesktopPanel&) = delete;

    // Shows the panel height pixels tall (0: no panel) and waits until the
    // screen's available area is the screen less it. "" when it is, else
    // what went wrong.
    [[nodiscard]] QString reserve(int height);

private:
    std::unique_ptr<QWidget> dock_;
};
