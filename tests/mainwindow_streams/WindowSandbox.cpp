#include "WindowSandbox.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QLocale>
#include <QTextCodec>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "StartupRules.h"
#include "apppaths.h"

namespace {

const char kSandboxVariable[] = "TARVO_STREAMS_SANDBOX";

}  // namespace

bool inWindowSandbox() {
    return qEnvironmentVariableIsSet(kSandboxVariable);
}

int runInWindowSandbox(int argc, char* argv[]) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mainwindow_streams-XXXXXX";
    if (::mkdtemp(&root[0]) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const char* folders[][2] = {{"HOME", "home"},
                                {"XDG_DATA_HOME", "data"},
                                {"XDG_CONFIG_HOME", "config"},
                                {"XDG_RUNTIME_DIR", "runtime"},
                                {"TMPDIR", "tmp"}};
    for (const auto& folder : folders) {
        const std::string path = root + "/" + folder[1];
        ::mkdir(path.c_str(), 0700);
        ::setenv(folder[0], path.c_str(), 1);
    }
    ::setenv("USER", "tester", 1);
    ::setenv(kSandboxVariable, root.c_str(), 1);
    ::setenv(
        "QT_QPA_PLATFORM",
        std::getenv("QT_QPA_PLATFORM") != nullptr ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
        1);

    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv("/proc/self/exe", arguments.data());
        std::perror("execv");
        ::_exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    QDir(QString::fromStdString(root)).removeRecursively();
    if (!waited) {
        return 1;
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "test process ended by signal %d\n", WTERMSIG(status));
        return 1;
    }
    return WEXITSTATUS(status);
}

bool prepareProgram() {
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
