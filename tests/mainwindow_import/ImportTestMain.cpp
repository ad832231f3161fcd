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

    // IMPORT_TEST_CLASS runs only the test classes it names, IMPORT_TEST_SKIP
    // all but those it names (each a comma-separated list of class names),
    // so that a long suite can be run as several CTest entries.
    const QList<QByteArray> only = qgetenv("IMPORT_TEST_CLASS").split(',');
    const QList<QByteArray> skipped = qgetenv("IMPORT_TEST_SKIP").split(',');
    const bool all = qEnvironmentVariableIsEmpty("IMPORT_TEST_CLASS");
    int failures = 0;
    for (const auto& make : importTestFactories()) {
        std::unique_ptr<QObject> test(make());
        const QByteArray name = test->metaObject()->className();
        if ((!all && !only.contains(name)) || skipped.contains(name)) {
            continue;
        }
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
