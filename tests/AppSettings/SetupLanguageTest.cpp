// The interface language kept in "setup.ini" and the fixed paths beside the
// executable.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "CAppSettings.h"
#include "ConfigFixture.h"
#include "Relocation.h"
#include "apppaths.h"

namespace {

// Depends on the application object for the folder, so it may be called only after RUN_RELOCATED.
QString setupFile() {
    return Relocation::appDir() + QStringLiteral("/setup.ini");
}

}  // namespace

TEST(SetupLanguage, InitialLanguageWhenTheUserHasNone) {
    RUN_RELOCATED();
    ConfigFixture::writeFile(setupFile(), "[SetupInfo]\nInitialLanguage=fr\n");
    CAppSettings settings;
    EXPECT_EQ(QStringLiteral("fr"), settings.readInitialLanguage());
    // The loaded language must also become the current one, which the GetDefaultLocale check after
    // it confirms.
    EXPECT_EQ(QStringLiteral("fr"), settings.loadDefaultLocaleInfo());
    EXPECT_EQ(QStringLiteral("fr"), settings.GetDefaultLocale());
}

TEST(SetupLanguage, TheUsersLastLanguageWins) {
    RUN_RELOCATED();
    // The [tester] section matches the USER value the relocated child runs with, so its "de" must
    // take precedence over the general "fr".
    ConfigFixture::writeFile(setupFile(),
                             "[SetupInfo]\nInitialLanguage=fr\n[tester]\nLastUseLanguage=de\n");
    CAppSettings settings;
    EXPECT_EQ(QStringLiteral("de"), settings.loadDefaultLocaleInfo());
    // Saving has to change what the next load returns without writing to setup.ini: the load gives
    // ja_JP while the file still says de.
    settings.saveDefaultLocaleInfo(QStringLiteral("ja_JP"));
    EXPECT_EQ(QStringLiteral("ja_JP"), settings.loadDefaultLocaleInfo());
    // The shared file beside the executable is left as it was.
    QSettings shared(setupFile(), QSettings::IniFormat);
    EXPECT_EQ(QStringLiteral("de"), shared.value(QStringLiteral("tester/LastUseLanguage")));
}

// No setup.ini is written here, so loading has to fall back to the locale set just before, and
// neither reading call may create the file.
TEST(SetupLanguage, WithoutEntriesTheCurrentLanguageStays) {
    RUN_RELOCATED();
    CAppSettings settings;
    settings.SetDefaultLocale(QStringLiteral("pt_BR"));
    EXPECT_EQ(QStringLiteral("pt_BR"), settings.loadDefaultLocaleInfo());
    EXPECT_TRUE(settings.readInitialLanguage().isEmpty());
    EXPECT_FALSE(QFile::exists(setupFile()));
}

TEST(AppPaths, NameTheFilesBesideTheExecutable) {
    RUN_RELOCATED();
    const QString dir = Relocation::appDir();
    EXPECT_EQ(dir + QStringLiteral("/appconfig.key"), getSecretKeyPath(QString()));
    // A language goes in front of the extension, and an empty one adds nothing: "fr" turns
    // appconfig.key into appconfig.fr.key.
    EXPECT_EQ(dir + QStringLiteral("/appconfig.fr.key"), getSecretKeyPath(QStringLiteral("fr")));
    EXPECT_EQ(dir + QStringLiteral("/appconfig.xml"), getApplicationDirAppconfigPath(QString()));
    EXPECT_EQ(dir + QStringLiteral("/appconfig.fr.xml"),
              getApplicationDirAppconfigPath(QStringLiteral("fr")));
    EXPECT_EQ(dir + QStringLiteral("/languages"), getLanguagePath());
    EXPECT_EQ(dir + QStringLiteral("/skin"), getSkinRootPath());
    EXPECT_EQ(dir + QStringLiteral("/skin/style_one"), getSkinPath(QString()));
    EXPECT_EQ(dir + QStringLiteral("/skin/dark"), getSkinPath(QStringLiteral("dark")));
    // Unlike the others, this path lies in the child's TMPDIR and not beside the executable.
    EXPECT_EQ(Relocation::sandboxPath("tmp/appconfig.xml"), getPlainAppConfigPath());
    EXPECT_EQ(dir + QStringLiteral("/setup.ini"), CAppSettings().getSetupConfigFilePath());
}
