// The per-user data folder, the settings path and the settings store file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include "CAppSettings.h"
#include "ConfigFixture.h"
#include "Relocation.h"
#include "usersettings.h"

namespace {

// Must run inside RUN_RELOCATED, because it writes appconfig.xml and its key into the relocated
// program folder before loading them. The empty language selects the file without a language
// suffix. It returns void because ASSERT_TRUE can only be used in such functions.
void readConfig(CAppSettings& settings, const char* keyword, const char* brand,
                const char* product = "Studio Video Converter") {
    ConfigFixture::Attributes attributes = ConfigFixture::fullAttributes();
    attributes["APPS_KEYWORD"] = keyword;
    attributes["BRAND_KIND"] = brand;
    attributes["APPS_PRODUCT_NAME"] = product;
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(attributes));
    ASSERT_TRUE(settings.ReadAppConfig(QString()));
}

}  // namespace

TEST(AppHome, IsStudioThenKeywordWithSlashesReplaced) {
    RUN_RELOCATED();
    CAppSettings settings;
    readConfig(settings, "A/B", "S");
    // Brand "S" becomes the parent folder. The slash in "A/B" turns into an underscore, so the
    // keyword gives one folder, A_B, and not B nested in A.
    const QString expected = Relocation::sandboxPath("data/S/A_B");
    EXPECT_EQ(expected.toStdString(), settings.GetAppHome());
    EXPECT_EQ((expected + QLatin1Char('/')).toStdString(), settings.GetAppHomeDir());
    // The test makes no folder itself, so this expects the getters to create the path and not
    // merely compose it.
    EXPECT_TRUE(QDir(expected).exists());
}

TEST(AppHome, KeywordTolvexLiesDirectlyInTheDataFolder) {
    RUN_RELOCATED();
    CAppSettings settings;
    // This keyword drops the brand level: the result is data/tolvex, not data/S/tolvex.
    readConfig(settings, "tolvex", "S");
    EXPECT_EQ(Relocation::sandboxPath("data/tolvex").toStdString(), settings.GetAppHome());
}

TEST(AppHome, WithoutADataFolderItIsMadeUnderHomeAndKept) {
    RUN_RELOCATED();
    CAppSettings settings;
    readConfig(settings, "K", "S");
    // The variable has to go before the first GetAppHome call, which then has to fall back to
    // .local/share under the home folder.
    qunsetenv("XDG_DATA_HOME");
    const QString expected = Relocation::sandboxPath("home/.local/share/S/K");
    EXPECT_EQ(expected.toStdString(), settings.GetAppHome());
    // The fallback is also expected to be stored in the environment, where later readers of
    // XDG_DATA_HOME find it.
    EXPECT_EQ(Relocation::sandboxPath("home/.local/share"),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
}

TEST(AppHome, ReadOnlyFolderGivesEmptyAndALaterCallTriesAgain) {
    RUN_RELOCATED();
    CAppSettings settings;
    readConfig(settings, "K", "S");
    const QString folder = Relocation::sandboxPath("data/S/K");
    // The folder is made beforehand so that there is something to take the write permission from.
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    // Root ignores permission bits, so mode 0555 only has an effect when the call runs as an
    // ordinary user.
    const TestSupport::Unprivileged outcome =
        TestSupport::runUnprivileged([&settings] { return settings.GetAppHome().empty(); });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user to test a read-only folder with";
    }
    EXPECT_EQ(TestSupport::Unprivileged::Passed, outcome);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // With write permission back, the same settings object must return the full path.
    EXPECT_EQ(folder.toStdString(), settings.GetAppHome());
}

TEST(SettingsPath, DropsTheStudioNameFromTheProductName) {
    RUN_RELOCATED();
    CAppSettings settings;
    readConfig(settings, "K", "S", "S Video Converter");
    settings.initSettingsPath();
    EXPECT_EQ(QStringLiteral("HKEY_CURRENT_USER\\Software\\S\\Video Converter\\tester"),
              settings.GetSettingsPath());
    // GetAppHome is never called here, so initSettingsPath itself has to create the per-user
    // folder.
    EXPECT_TRUE(QDir(Relocation::sandboxPath("data/S/K")).exists());

    // Brand "s" does not match the leading "S" of the product name, as case counts, so the name
    // stays whole. Reusing the object also checks that a second read replaces the first path.
    readConfig(settings, "K", "s", "S Video Converter");
    settings.initSettingsPath();
    EXPECT_EQ(QStringLiteral("HKEY_CURRENT_USER\\Software\\s\\S Video Converter\\tester"),
              settings.GetSettingsPath());
}

TEST(UserSettings, StoreFileFollowsTheSettingsPath) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(config + QStringLiteral("/S/Video Converter/tester.conf"),
              userSettingsFilePath(
                  QStringLiteral("HKEY_CURRENT_USER\\Software\\S\\Video Converter\\tester")));
    // The doubled backslash leaves the studio part empty. That part adds no folder, giving
    // /Product/tester.conf under the configuration folder.
    EXPECT_EQ(
        config + QStringLiteral("/Product/tester.conf"),
        userSettingsFilePath(QStringLiteral("HKEY_CURRENT_USER\\Software\\\\Product\\tester")));
}

TEST(UserSettings, OpenedStoreIsAnIniFileSharedByEveryCaller) {
    RUN_RELOCATED();
    // openUserSettings takes no argument, so the test sets up the global settings object and not a
    // local one.
    CAppSettings& settings = g_appSettings;
    readConfig(settings, "K", "S", "S Video Converter");
    settings.initSettingsPath();
    {
        // The inner block ends the store's life before the file is checked, since QSettings writes
        // pending changes out when destroyed.
        std::unique_ptr<QSettings> store = openUserSettings();
        EXPECT_EQ(QSettings::IniFormat, store->format());
        store->setValue(QStringLiteral("Settings/skin"), QStringLiteral("dark"));
    }
    const QString file = Relocation::sandboxPath("config/S/Video Converter/tester.conf");
    ASSERT_TRUE(QFile::exists(file));
    // Opening the file by its path, without openUserSettings, proves both where the value was
    // stored and that it is in INI format.
    QSettings direct(file, QSettings::IniFormat);
    EXPECT_EQ(QStringLiteral("dark"), direct.value(QStringLiteral("Settings/skin")).toString());
    EXPECT_EQ(QStringLiteral("dark"),
              openUserSettings()->value(QStringLiteral("Settings/skin")).toString());
}
