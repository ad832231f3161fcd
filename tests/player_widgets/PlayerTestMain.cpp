// Runs every test class of the player widget suite in one QApplication,
// with the scripted player behind the views.
#include <QApplication>
#include <QtTest>
#include <memory>

#include "FakePlayer.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"

std::vector<std::function<QObject*()>>& playerTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvo Player Widget Tests");
    PlayerView::SetPlayerFactory(&FakePlayer::create);
    int failures = 0;
    for (const auto& make : playerTestFactories()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
