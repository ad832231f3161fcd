// Runs every test class of this executable in one QApplication.
#include <QApplication>
#include <QtTest>
#include <memory>

#include "ChooserTestRegistry.h"

std::vector<std::function<QObject*()>>& chooserTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvo Profile Chooser Tests");
    int failures = 0;
    for (const auto& make : chooserTestFactories()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
