// Runs every test class of this executable in one QApplication.
#include <QApplication>
#include <QtTest>

#include "WindowKitTestRegistry.h"

std::vector<std::function<QObject*()>>& windowKitTestFactories() {
    // Built on the first call, so registrations that run before main find the list ready whatever
    // order the files are initialized in.
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // messageBoxIsTitledAndFixed needs a name that is not empty.
    app.setApplicationName("Tarvo Window Kit Tests");
    int failures = 0;
    for (const auto& make : windowKitTestFactories()) {
        std::unique_ptr<QObject> test(make());
        // qExec returns the number of failed tests; the sum becomes exit code 0 or 1.
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
