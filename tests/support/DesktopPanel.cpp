#include "DesktopPanel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtPlatformHeaders/QXcbWindowFunctions>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Whether a window manager manages the screen.
bool managed() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
}

// Sets the strut of the window id to strut; true when xprop did so within
// 10 s.
bool setStrut(WId id, const QString& strut) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(id), "-f", "_NET_WM_STRUT_PARTIAL",
                                          "32c", "-set", "_NET_WM_STRUT_PARTIAL", strut});
    if (!xprop.waitForFinished(10000)) {
        xprop.kill();
        xprop.waitForFinished(1000);
        return false;
    }
    return xprop.exitStatus() == QProcess::NormalExit && xprop.exitCode() == 0;
}

// The top left corner of the X window id on its screen, asked on a
// connection of the test's own; false when the server did not tell.
bool serverTopLeft(WId id, QPoint* at) {
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    const auto window = static_cast<xcb_window_t>(id);
    std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window),
                               nullptr),
        std::free);
    if (geometry == nullptr) {
        return false;
    }
    std::unique_ptr<xcb_translate_coordinates_reply_t, void (*)(void*)> place(
        xcb_translate_coordinates_reply(
            connection.get(),
            xcb_translate_coordinates(connection.get(), window, geometry->root, 0, 0), nullptr),
        std::free);
    if (place == nullptr) {
        return false;
    }
    *at = QPoint(place->dst_x, place->dst_y);
    return true;
}

}  // namespace

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect serverRect(const QWidget* widget) {
    const QWidget* window = widget->window();
    QPoint at;
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr || !serverTopLeft(window->winId(), &at)) {
        return QRect();
    }
    return QRect(at + widget->mapTo(window, QPoint(0, 0)), widget->size());
}

DesktopPanel::DesktopPanel() = default;

DesktopPanel::~DesktopPanel() {
    if (dock_ != nullptr) {
        (void)reserve(0);
    }
}

QString DesktopPanel::reserve(int height) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QStringLiteral("a panel needs an X server");
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    const QRect wanted = whole.adjusted(0, 0, 0, -height);
    // A panel of that height stays as it is: the area does not change.
    if (dock_ == nullptr || dock_->height() != height) {
        dock_.reset();
    }
    if (height > 0 && dock_ == nullptr) {
        if (!managed()) {
            return QStringLiteral("no window manager keeps a work area");
        }
        // A tool window: the program's screen watcher places only its own
        // kinds of windows.
        dock_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        dock_->setStyleSheet(QStringLiteral("background: #303840"));
        dock_->setGeometry(whole.left(), whole.bottom() + 1 - height, whole.width(), height);
        dock_->winId();
        QXcbWindowFunctions::setWmWindowType(dock_->windowHandle(), QXcbWindowFunctions::Dock);
        // Left, right, top, bottom, then the start and end of each edge.
        const QString strut = QStringLiteral("0, 0, 0, %1, 0, 0, 0, 0, 0, 0, %2, %3")
                                  .arg(height)
                                  .arg(whole.left())
                                  .arg(whole.right());
        if (!setStrut(dock_->winId(), strut)) {
            return QStringLiteral("xprop could not set the panel's strut");
        }
        dock_->show();
    }
    if (!QTest::qWaitFor([&] { return screen->availableGeometry() == wanted; }, 10000)) {
        return QStringLiteral("the screen's available area stays %1, not %2")
            .arg(rectText(screen->availableGeometry()), rectText(wanted));
    }
    return QString();
}
