/*
 * Prepares a process to run the program's window in three stages: reenterInSandbox moves the run
 * into a private home, prepareEnvironment sets variables before the QApplication exists, and
 * setUpProgram loads configuration and skin after it. A caller goes on only when reenterInSandbox
 * returns -1; another value is the status to end with.
 */
#include "WindowHarness.h"

#include <cstdio>

#include <QString>
#include <QtGlobal>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "TestDialogCloser.h"
#include "TestSupport.h"
#include "apppaths.h"

namespace WindowHarness {

int reenterInSandbox(char** argv, const char* variable, const char* prefix) {
    if (!qEnvironmentVariableIsEmpty(variable)) {
        return -1;
    }
    return TestSupport::runInPrivateHome(argv, variable, prefix);
}

void prepareEnvironment() {
    // Qt reads the platform when the QApplication is built, so a later change would have no
    // effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("TARVO_TEST_CLOSE_MESSAGE_BOXES_MS", "1000");
    // The program sends its debug lines to a log file; printed on a
    // terminal they would dominate the figures.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    }
}

bool setUpProgram() {
    installTestDialogCloser();
    g_appSettings.SetDefaultLocale(QStringLiteral("en_US"));
    if (!g_appSettings.ReadAppConfig(g_appSettings.GetDefaultLocale())) {
        std::fprintf(stderr, "the configuration beside the benchmark cannot be read: %s\n",
                     g_appSettings.GetConfigErrorText().c_str());
        return false;
    }
    g_appSettings.initSettingsPath();
    // The folder comes before the skin, which is given by name alone.
    CSkinManager::instance()->SetSkinsPath(getSkinRootPath());
    CSkinManager::instance()->SetSkin(QStringLiteral("skin_default"));
    return true;
}

}  // namespace WindowHarness
