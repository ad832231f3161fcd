// Runs every test class of this executable in one QApplication, with the
// program's configuration read and its skin chosen as main does.
//
// The window reads and writes per-user files whose folders the settings
// object locates when the process starts, so the executable first starts
// itself again with HOME, the XDG folders and TMPDIR inside a fresh
// temporary folder, which is removed when that run ends.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QtTest>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "ImportTestRegistry.h"
#include "apppaths.h"

namespace {

const char kSandboxVariable[] = "TARVO_IMPORT_TEST_HOME";

int runInSandbox(char** argv) {
    char pattern[] = "/tmp/tarvo_import_test_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string home = pattern;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_RUNTIME_DIR", "/run"},
        {"TMPDIR", "/tmp"},
    };
    setenv(kSandboxVariable, home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    for (const auto& folder : folders) {
        const std::string path = home + folder.second;
        std::filesystem::create_directories(path);
        chmod(path.c_str(), 0700);
        setenv(folder.first, path.c_str(), 1);
    }
    const pid_t child = fork();
    if (child == 0) {
        execv("/proc/self/exe", argv);
        std::_Exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

std::vector<std::function<QObject*()>>& importTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty(kSandboxVariable)) {
        return runInSandbox(argv);
    }
    QApplication app(argc, argv);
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
