// Each test file registers its QtTest class here; the executable's main runs
// them all in one QApplication.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

std::vector<std::function<QObject*()>>& chooserTestFactories();

template <class T>
struct ChooserTestRegistration {
    ChooserTestRegistration() {
        chooserTestFactories().push_back([] { return new T; });
    }
};

#define CHOOSER_TEST(Class) static ChooserTestRegistration<Class> s_registration_##Class;

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Moves the pointer over w to local without a pressed button, delivered at
// once as the window system would (so it reaches only widgets that track
// the mouse), on every platform plugin.
inline void hoverAt(QWidget* w, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
