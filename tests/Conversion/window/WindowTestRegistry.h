// Each test file registers its QtTest class here; main runs them all in one
// QApplication, with the private system bus of FakeLogind.h.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

std::vector<std::function<QObject*()>>& windowTestFactories();

template <class T>
struct WindowTestRegistration {
    WindowTestRegistration() {
        windowTestFactories().push_back([] { return new T; });
    }
};

#define CONVERSION_WINDOW_TEST(Class) static WindowTestRegistration<Class> s_registration_##Class;
