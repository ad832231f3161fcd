/*
 * Compares the corner the X server gives for a window with the one Qt's platform window holds, and
 * corrects Qt where they differ. topLeft asks over Qt's own xcb connection in two requests,
 * waiting for each reply; learn turns a missing answer into false and feeds a differing one to Qt
 * as a geometry change.
 */
#include "ServerPlace.h"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

namespace ServerPlace {
namespace {

// A reply of the X server, freed as xcb asks.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The native window of a top-level widget that Qt has made; null else.
QWindow* nativeWindow(const QWidget* window) {
    if (window == nullptr || !window->isWindow()) {
        return nullptr;
    }
    QWindow* handle = window->windowHandle();
    // Requiring the platform window here matters to topLeft: winId() on a QWindow without one
    // would create it.
    return handle != nullptr && handle->handle() != nullptr ? handle : nullptr;
}

}  // namespace

std::optional<QPoint> topLeft(const QWidget* window) {
    QWindow* handle = nativeWindow(window);
    // The platform is checked first because the cast of the "connection" resource below holds only
    // for xcb.
    if (handle == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* connection =
        native == nullptr
            ? nullptr
            : static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
    if (connection == nullptr || xcb_connection_has_error(connection)) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(handle->winId());
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (geometry == nullptr) {
        return std::nullopt;
    }
    // The geometry reply places a window relative to its parent, which may be the manager's frame,
    // so only its root is used and the window's own origin is translated to that root.
    const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (place == nullptr) {
        return std::nullopt;
    }
    return QPoint(place->dst_x, place->dst_y);
}

bool learn(QWidget* window) {
    const std::optional<QPoint> held = topLeft(window);
    if (!held.has_value()) {
        return false;
    }
    // Not null here, since topLeft answers a place only after the same lookup succeeded.
    QWindow* handle = nativeWindow(window);
    const QRect heard = handle->handle()->geometry();
    if (heard.topLeft() == *held) {
        return false;
    }
    // Delivered synchronously, so Qt has taken in the new corner before learn returns; the size Qt
    // holds is kept.
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        handle, QRect(*held, heard.size()));
    return true;
}

}  // namespace ServerPlace
