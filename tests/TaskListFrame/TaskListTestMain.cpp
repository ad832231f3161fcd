// Runs every test class of this executable in one QApplication.
#include <QApplication>
#include <QtTest>

#include "TaskListTestRegistry.h"

std::vector<std::function<QObject*()>>& taskListTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvo Task List Tests");
    // TASKLIST_TEST_CLASS runs one test class alone.
    const QByteArray only = qgetenv("TASKLIST_TEST_CLASS");
    int failures = 0;
    for (const auto& make : taskListTestFactories()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) {
            continue;
        }
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
