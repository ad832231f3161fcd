// ScreenFit: every window the program opens stays within the available area
// of its screen (the screen less the desktop's panels and docks), with the
// window manager's frame, so that each of its buttons can be reached. A
// window shown (and again once the window manager has put it on the screen
// in its frame), or grown while shown, is shrunk where it is larger than
// that area (as far as its minimum size lets it, after a window that can
// give up room, a Yielding one, gave up what it lacks) and moved back inside
// it; where it stays larger, its top left corner stays inside. Maximised,
// full-screen and minimised windows, pop-ups and tool tips are left as they
// are. GUI thread only.
#pragma once

#include <QRect>

class QWidget;

namespace ScreenFit {

// A window whose minimum height can give way (the video editor's previews
// can be shorter).
class Yielding {
public:
    virtual ~Yielding() = default;
    // Lowers the window's minimum height by up to pixels, as far as it can;
    // returns by how much it did.
    virtual int yieldHeight(int pixels) = 0;
};

// The available area of the screen window is on: the screen holding the
// centre of its frame, else its own screen, else the primary one. Empty
// without a screen.
QRect availableArea(const QWidget* window);

// Shrinks and moves window (a top-level widget) as said above.
void keepWithin(QWidget* window);

// Installs, once per application, the watcher that keeps every top-level
// window (the program's own, message boxes, file dialogs, the splash)
// within its area: when it is shown, and whenever it is resized while it is
// shown. The program installs it as it starts; calling again does nothing.
void watchApplication();

}  // namespace ScreenFit
