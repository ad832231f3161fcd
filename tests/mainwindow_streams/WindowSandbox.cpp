#include "WindowSandbox.h"

#include <vector>

#include <QLocale>
#include <QTextCodec>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "StartupRules.h"
#include "TestSupport.h"
#include "apppaths.h"
#include "soundplayer.h"

namespace {

const char kSandboxVariable[] = "TARVO_STREAMS_SANDBOX";

}  // namespace

bool inWindowSandbox() {
    return qEnvironmentVariableIsSet(kSandboxVariable);
}

int runInWindowSandbox(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    return TestSupport::runInPrivateHome(arguments.data(), kSandboxVariable, "mainwindow_streams");
}

bool prepareProgram() {
    // The window's sounds are kept off the machine's output while it is
    // tested.
    setSoundSink([](const QString&) {});
    QTextCodec::setCodecForLocale(QTextCodec::codecForLocale());
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    g_appSettings.SetDefaultLocale(QLocale::system().name());
    g_appSettings.loadDefaultLocaleInfo();
    if (!g_appSettings.ReadAppConfig(g_appSettings.GetDefaultLocale())) {
        qCritical("configuration: %s", g_appSettings.GetConfigErrorText().c_str());
        return false;
    }
    g_appSettings.saveDefaultLocaleInfo(g_appSettings.GetDefaultLocale());
    g_appSettings.initSettingsPath();
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(getSkinRootPath());
    const QString skin = chooseStartupSkin(skins->GetSkinList(), QString());
    if (!skin.isEmpty()) {
        skins->SetSkin(skin);
    }
    return true;
}
