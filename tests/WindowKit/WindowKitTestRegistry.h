// Each test file registers its QtTest class here; the executable's main runs
// them all in one QApplication.
#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

std::vector<std::function<QObject*()>>& windowKitTestFactories();

template <class T>
struct WindowKitTestRegistration {
    WindowKitTestRegistration() {
        windowKitTestFactories().push_back([] { return new T; });
    }
};

#define WINDOWKIT_TEST(Class) static WindowKitTestRegistration<Class> s_registration_##Class;

// Sends a mouse event to w as the window system would (through the
// application's filters), at a point given in w's coordinates.
inline bool sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    return QCoreApplication::sendEvent(w, &event);
}

// Presses the left button at from, moves by delta, releases: all in w's
// coordinates as they were at the press.
inline void dragWith(QWidget* w, QPoint from, QPoint delta,
                     Qt::MouseButton button = Qt::LeftButton) {
    const QPoint globalFrom = w->mapToGlobal(from);
    auto send = [w](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent event(type, w->mapFromGlobal(global), global, b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, globalFrom, button, button);
    send(QEvent::MouseMove, globalFrom + delta / 2, Qt::NoButton, button);
    send(QEvent::MouseMove, globalFrom + delta, Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, globalFrom + delta, button, Qt::NoButton);
}
