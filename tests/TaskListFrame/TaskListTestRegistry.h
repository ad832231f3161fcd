// Each test file registers its QtTest class here; the executable's main runs
// them all in one QApplication.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

std::vector<std::function<QObject*()>>& taskListTestFactories();

template <class T>
struct TaskListTestRegistration {
    TaskListTestRegistration() {
        taskListTestFactories().push_back([] { return new T; });
    }
};

#define TASKLIST_TEST(Class) static TaskListTestRegistration<Class> s_registration_##Class;
