// Each test file of the player widget suite registers its QtTest class
// here; the executable's main runs them all in one QApplication, with the
// scripted player (FakePlayer) behind every view.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

std::vector<std::function<QObject*()>>& playerTestFactories();

template <class T>
struct PlayerTestRegistration {
    PlayerTestRegistration() {
        playerTestFactories().push_back([] { return new T; });
    }
};

#define PLAYER_TEST(Class) static PlayerTestRegistration<Class> s_registration_##Class;

// Sends a mouse event to w as the window system would, at a point in w's
// coordinates.
inline bool sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    return QCoreApplication::sendEvent(w, &event);
}
