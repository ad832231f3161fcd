// Runs every test class of this executable in one QApplication, with the
// program's configuration read and its skin chosen as main does.
//
// The window reads and writes per-user files whose folders the settings
// object locates when the process starts, so the executable first starts
// itself again with HOME, the XDG folders and TMPDIR inside a fresh
// temporary folder, which is removed when that run ends.
#include <QApplication>
#include <QtTest>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ImportTestRegistry.h"
#include "TestSupport.h"
#include "apppaths.h"
#include "soundplayer.h"

namespace {

const char kSandboxVariable[] = "TARVO_IMPORT_TEST_HOME";

}  // namespace

std::vector<std::function<QObject*()>>& importTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty(kSandboxVariable)) {
        return TestSupport::runInPrivateHome(argv, kSandboxVariable, "tarvo_import_test");
    }
    QApplication app(argc, argv);
    // The window's sounds are kept off the machine's output while it is
    // tested (the sounds test records them instead).
    setSoundSink([](const QString&) {});
    g_appSettings.SetDefaultLocale(QStringLiteral("en_US"));
    if (!g_appSettings.ReadAppConfig(g_appSettings.GetDefaultLocale())) {
        qCritical("the configuration beside the test cannot be read: %s",
                  g_appSettings.GetConfigErrorText().c_str());
        return 2;
    }
    g_appSettings.initSettingsPath();
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(getSkinRootPath());
    skins->SetSkin(QStringLiteral("skin_default"));

    // IMPORT_TEST_CLASS runs one test class alone.
    const QByteArray only = qgetenv("IMPORT_TEST_CLASS");
    int failures = 0;
    for (const auto& make : importTestFactories()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) {
            continue;
        }
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
