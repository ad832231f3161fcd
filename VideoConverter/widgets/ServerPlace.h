// ServerPlace: where the X server holds a top-level window, as against where
// Qt last heard it is.
//
// A window without the window manager's frame (every MyWidget) that the
// window manager places itself as it maps it can be left, in Qt's view, at
// the corner of the screen: Qt reads the window's place once it has been
// put into the manager's frame window and before that frame is moved, and
// the manager sends no word of the move. Qt then maps the window's widgets
// to the screen from that corner, so the lists of its combo boxes, its
// menus and tool tips open away from where they belong, and a drag or a
// re-fit starts from the wrong place. Once the window is on the screen,
// learn() asks the server and tells Qt where the window is.
//
// GUI thread only.
#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace ServerPlace {

// The top left corner of window's own area (inside any frame) on the X
// server's screen, in the server's pixels; none where the server cannot be
// asked (another platform, no native window yet).
std::optional<QPoint> topLeft(const QWidget* window);

// Where the server holds window (a top-level widget) differs from where Qt
// heard it is: Qt is told the server's place, as it would be by the
// server itself. True when Qt was told anything.
bool learn(QWidget* window);

}  // namespace ServerPlace
