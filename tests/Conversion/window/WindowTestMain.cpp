// Runs every test class of the conversion window in one QApplication. The
// system bus is a private one with a stand-in for logind, and the process's
// power-off service is a stand-in too: nothing here can put the machine to
// sleep or power it off.
#include <QApplication>
#include <QtTest>
#include <memory>

#include "FakeLogind.h"
#include "WindowTestRegistry.h"
#include "computershutdown.h"

std::vector<std::function<QObject*()>>& windowTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

namespace {

class RefusingShutdown : public IComputerShutdown {
public:
    bool shutDown(int) override {
        qFatal("a test reached the process's power-off service");
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Before anything asks for the system bus.
    FakeSystemBus::start();
    app.setApplicationName("Tarvo Conversion Window Tests");
    RefusingShutdown refusing;
    setComputerShutdown(&refusing);
    // CONVERSION_TEST_CLASS runs one test class alone.
    const QByteArray only = qgetenv("CONVERSION_TEST_CLASS");
    int failures = 0;
    for (const auto& make : windowTestFactories()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) {
            continue;
        }
        failures += QTest::qExec(test.get(), argc, argv);
    }
    setComputerShutdown(nullptr);
    FakeSystemBus::stop();
    return failures == 0 ? 0 : 1;
}
