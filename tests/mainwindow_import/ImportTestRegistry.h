// Each test file registers its QtTest class here; the executable's main runs
// them all in one QApplication.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

std::vector<std::function<QObject*()>>& importTestFactories();

template <class T>
struct ImportTestRegistration {
    ImportTestRegistration() {
        importTestFactories().push_back([] { return new T; });
    }
};

#define IMPORT_TEST(Class) static ImportTestRegistration<Class> s_registration_##Class;
