// Reading the application configuration: the key check, the failures and
// their error lines, the attribute parsers, the language fallback and the
// run log's move into the per-user folder.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BaseException.h"
#include "CAppSettings.h"
#include "ConfigFixture.h"
#include "LoopImage.h"
#include "Relocation.h"

using ConfigFixture::Attributes;

namespace {

// Builds a path in the relocated program folder, where these tests put the configuration pair and
// setup.ini.
QString appFile(const char* name) {
    return Relocation::appDir() + QLatin1Char('/') + name;
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty text still
// fails the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

TEST(AppConfig, ValidConfigurationFillsEveryValue) {
    RUN_RELOCATED();
    // The pair is written for the empty language while the reading asks for "en_US", so this test
    // also relies on the fallback to the plain pair.
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(ConfigFixture::fullAttributes()));
    CAppSettings settings;
    // The exception object is reached through a global accessor and outlives a single reading, so
    // it is cleared before the call under test.
    GetTarvoException()->Clear();
    ASSERT_TRUE(settings.ReadAppConfig(QStringLiteral("en_US")));
    EXPECT_EQ("", settings.GetConfigErrorText());
    EXPECT_FALSE(settings.HasConfigError());
    EXPECT_EQ("Studio Video Converter", settings.GetProductName());
    EXPECT_EQ("2.3.4", settings.GetVersion());
    EXPECT_EQ("9.8", settings.GetSDKVersion());
    EXPECT_EQ("2024-01-02 03:04:05", settings.GetBuildDate());
    EXPECT_EQ(QStringLiteral("tag-one"), settings.GetProductTag());
    EXPECT_EQ("*.mp4 *.mkv", settings.GetPermitFormats());
    EXPECT_EQ("*.exe", settings.GetForbitFormats());
    EXPECT_EQ("BDMV", settings.GetPermitImportBDTailDirFormats());
    EXPECT_EQ("VIDEO_TS|AUDIO_TS", settings.GetPermitImportDVDTailDirFormats());
    EXPECT_EQ("ISO", settings.GetPermitImportDVDFileFormats());
    EXPECT_EQ("ISO|IMG", settings.GetPermitImportBDFileFormats());
    EXPECT_EQ("IMG", settings.GetLimitFullDiscCopyBDDVDFileFormats());
    EXPECT_EQ("Converter", settings.GetAppsKeyWord());
    EXPECT_EQ("{11111111-2222-3333-4444-555555555555}", settings.GetAppGUID());
    EXPECT_EQ("update-address", settings.GetUpdateUrl());
    EXPECT_EQ("help@studio.test", settings.GetEmailUrl());
    EXPECT_EQ("help-address", settings.GetHelpUrl());
    EXPECT_EQ("home-address", settings.GetHomePageURL());
    EXPECT_EQ("Notice text", settings.GetLongCopyright());
    EXPECT_EQ("evaluate-address", settings.GetEvaluatePageUrl());
    EXPECT_EQ(QStringLiteral("info-address"), settings.GetInfoWindowPageUrl());
    // The two kinds are numbers derived from attribute texts; the AppConfigKinds cases show which
    // text gives which number.
    EXPECT_EQ(1, settings.GetProductKind());
    EXPECT_EQ(2, settings.GetBrandKind());
    EXPECT_EQ("Studio", settings.GetStudioName());
    EXPECT_EQ(PUM_UpdateFromWeb, settings.GetProductUpdateMode());
    EXPECT_TRUE(settings.GetUpdateEnable());
}

// Looks at a freshly constructed object with no configuration read. Several of these defaults
// differ from the values in the full attribute set, for example "BDMV|BDAV" here against "BDMV"
// there, so the test above cannot pass on defaults alone.
TEST(AppConfig, DefaultsBeforeAnyReading) {
    CAppSettings settings;
    EXPECT_EQ("BDMV|BDAV", settings.GetPermitImportBDTailDirFormats());
    EXPECT_EQ("VIDEO_TS", settings.GetPermitImportDVDTailDirFormats());
    EXPECT_EQ("ISO|IFO", settings.GetPermitImportDVDFileFormats());
    EXPECT_EQ("ISO", settings.GetPermitImportBDFileFormats());
    EXPECT_EQ("ISO", settings.GetLimitFullDiscCopyBDDVDFileFormats());
    EXPECT_EQ(1, settings.GetProductKind());
    EXPECT_EQ(1, settings.GetBrandKind());
    EXPECT_EQ(PUM_UpdateFromTool, settings.GetProductUpdateMode());
    EXPECT_EQ(QStringLiteral("en_US"), settings.GetDefaultLocale());
    EXPECT_TRUE(settings.GetSettingsPath().isEmpty());
    EXPECT_TRUE(settings.IsPreviewEnabled());
    EXPECT_TRUE(settings.IsEditEnabled());
    EXPECT_FALSE(settings.IsGPUDecodeEnabled());
    EXPECT_TRUE(settings.IsGPUEncodeEnabled());
    EXPECT_EQ(7, settings.m_nUpdateDays);
    EXPECT_EQ(2, settings.m_nUpdateActMode);
    EXPECT_TRUE(settings.m_dateNextUpdate.isNull());
    // GetGPUSupport returns false until SetGPUSupport has been called; after that it returns true
    // and hands back the three flags in the order they were set.
    bool a = true, b = true, c = true;
    EXPECT_FALSE(settings.GetGPUSupport(a, b, c));
    settings.SetGPUSupport(false, true, false);
    EXPECT_TRUE(settings.GetGPUSupport(a, b, c));
    EXPECT_TRUE(!a && b && !c);
}

// One way for the reading to fail. The function prepare sets up the files, code and message are
// what the exception object must hold, and errorText is the full text the settings must have
// gathered. The name also becomes part of the test's name, so it must be unique and free of spaces
// and punctuation.
struct FailureCase {
    const char* name;
    std::function<void()> prepare;
    int code;
    const char* message;
    const char* errorText;
};

// GoogleTest finds this by argument-dependent lookup, so it must stand in the same namespace as
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* os) {
    *os << failure.name;
}

class AppConfigFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AppConfigFailure, IsReportedWithItsCodeAndErrorLine) {
    RUN_RELOCATED();
    const FailureCase& failure = GetParam();
    // Runs after RUN_RELOCATED, so that the files land in the relocated folder the settings will
    // read from. A case that needs a file to be missing simply does not write it.
    failure.prepare();
    CAppSettings settings;
    GetTarvoException()->Clear();
    EXPECT_FALSE(settings.ReadAppConfig(QString()));
    EXPECT_EQ(failure.code, GetTarvoException()->GetCode());
    // The exception holds a single message, while the error text below holds whole lines with
    // their "[Error:]" prefix and may have more than one, as in NestedTooDeep.
    EXPECT_STREQ(failure.message, GetTarvoException()->GetMessage());
    EXPECT_EQ(failure.errorText, settings.GetConfigErrorText());
    EXPECT_TRUE(settings.HasConfigError());
}

namespace {

// Shared by the cases that need sound XML, so that only the key can make them fail. The lambdas
// below use it when a test runs, long after it has been built.
const QByteArray kValidXml = ConfigFixture::configXml(ConfigFixture::fullAttributes());

// Writes sound XML with a key whose digest part is the given text, so a failure can come from the
// digest alone.
void keyWithThird(const QString& third) {
    ConfigFixture::writeFile(appFile("appconfig.xml"), kValidXml);
    ConfigFixture::writeKey(appFile("appconfig.key"), third);
}

}  // namespace

// The cases follow the stages of a reading: [000001] for a missing key, bad format for a digest
// that does not match, [000002] for XML that cannot be parsed, and last a document whose AppConfig
// element is the root itself instead of a child. UpperCaseDigest holds the right digest in
// capitals, so it pins down that the comparison respects letter case. The lambda at the end names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppConfigFailure,
    ::testing::Values(
        FailureCase{"MissingKey",
                    [] { ConfigFixture::writeFile(appFile("appconfig.xml"), kValidXml); },
                    ERR_NOT_FOUND, "AppConfig not exist or syntax error[000001]",
                    "[Error:]AppConfig not exist or syntax error[000001]\n"},
        // The mended fault: a digest mismatch explains itself in the error text.
        FailureCase{"WrongDigest", [] { keyWithThird(QStringLiteral("0123")); }, ERR_BAD_FORMAT,
                    "AppConfig is bad format", "[Error:]AppConfig is bad format\n"},
        FailureCase{"UpperCaseDigest",
                    [] { keyWithThird(ConfigFixture::digestOf(kValidXml).toUpper()); },
                    ERR_BAD_FORMAT, "AppConfig is bad format", "[Error:]AppConfig is bad format\n"},
        FailureCase{"KeyWithoutXml",
                    [] {
                        // The key holds the digest of empty data, so a missing appconfig.xml must
                        // not be taken for an empty file that matches its key.
                        ConfigFixture::writeKey(appFile("appconfig.key"),
                                                ConfigFixture::digestOf(QByteArray()));
                    },
                    ERR_BAD_FORMAT, "AppConfig is bad format", "[Error:]AppConfig is bad format\n"},
        FailureCase{"MalformedXml",
                    [] { ConfigFixture::writePair(QString(), "<Root><AppConfig a=\"1\"></Root>"); },
                    ERR_NOT_FOUND, "AppConfig not exist or syntax error[000002]",
                    "[Error:]AppConfig not exist or syntax error[000002]\n"},
        // Refused before TinyXML's recursion could end the program.
        FailureCase{"NestedTooDeep",
                    [] {
                        // Opening and closing tags balance, so the document is well formed and
                        // only its depth can be the reason for refusal. At 200000 levels it is far
                        // beyond the 256 named in the message, and writePair supplies a key so
                        // that the reading gets as far as the XML.
                        ConfigFixture::writePair(
                            QString(),
                            QByteArray("<Root><AppConfig>") + QByteArray("<a>").repeated(200000) +
                                QByteArray("</a>").repeated(200000) + "</AppConfig></Root>");
                    },
                    ERR_NOT_FOUND, "AppConfig not exist or syntax error[000002]",
                    "[Error:]AppConfig not exist or syntax error[000002]\n[Error:]the XML "
                    "elements nest more than 256 levels deep\n"},
        FailureCase{
            "AppConfigIsTheRoot",
            [] { ConfigFixture::writePair(QString(), "<AppConfig APPS_PRODUCT_NAME=\"x\"/>"); },
            ERR_NOT_FOUND, "can not find AppConfig root element.",
            "[Error:]can not find AppConfig root element.\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Both readings use the same object. The first finds no files, the second a wrong digest, and the
// text must hold both lines in that order, so a new reading may not clear what an earlier one
// reported.
TEST(AppConfig, ErrorLinesAccumulateOverReadings) {
    RUN_RELOCATED();
    CAppSettings settings;
    EXPECT_FALSE(settings.ReadAppConfig(QString()));
    keyWithThird(QStringLiteral("bad"));
    EXPECT_FALSE(settings.ReadAppConfig(QString()));
    EXPECT_EQ(
        "[Error:]AppConfig not exist or syntax error[000001]\n[Error:]AppConfig is bad format\n",
        settings.GetConfigErrorText());
}

// One change to the full attribute set and the values expected from it. Fields the change does not
// touch repeat what the full set gives: product kind 1, brand kind 2, "Studio", updates from the
// web and enabled.
struct KindCase {
    const char* name;
    std::map<std::string, std::string> changes;  // "" value: attribute removed
    int productKind;
    int brandKind;
    const char* studio;
    ProductUpdateMode updateMode;
    bool updateEnabled;
};

// Needed for this type as well, so that a failing case is shown by its name.
void PrintTo(const KindCase& kind, std::ostream* os) {
    *os << kind.name;
}

class AppConfigKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(AppConfigKinds, AreParsedFromTheirAttributes) {
    RUN_RELOCATED();
    const KindCase& kind = GetParam();
    Attributes attributes = ConfigFixture::fullAttributes();
    for (const auto& change : kind.changes) {
        // The text "<removed>" is the marker that takes an attribute out. An empty string is
        // written as an empty attribute, which EmptyUpdateAddressDisables depends on.
        if (change.second == "<removed>") {
            attributes.erase(change.first);
        } else {
            attributes[change.first] = change.second;
        }
    }
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(attributes));
    CAppSettings settings;
    ASSERT_TRUE(settings.ReadAppConfig(QString()));
    EXPECT_EQ(kind.productKind, settings.GetProductKind());
    EXPECT_EQ(kind.brandKind, settings.GetBrandKind());
    EXPECT_EQ(kind.studio, settings.GetStudioName());
    EXPECT_EQ(kind.updateMode, settings.GetProductUpdateMode());
    EXPECT_EQ(kind.updateEnabled, settings.GetUpdateEnable());
}

// Product kinds are found by words in the text: 1 for Video, also when Ultimate is there too, 2
// for DVD, 3 for BluRay, and 0 for an unknown or missing one. Spaces and line ends around a value
// are ignored. For brands, "None" gives 0 and no studio name, while a missing attribute gives 2
// with an empty name. A missing update mode leaves the default in place, but an unrecognised one
// switches updates off, as does an empty update address whatever the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppConfigKinds,
    ::testing::Values(
        KindCase{
            "DvdRipper", {{"PRODUCT_KIND", "DVD Ripper"}}, 2, 2, "Studio", PUM_UpdateFromWeb, true},
        KindCase{"VideoBeforeUltimate",
                 {{"PRODUCT_KIND", "Ultimate Video"}},
                 1,
                 2,
                 "Studio",
                 PUM_UpdateFromWeb,
                 true},
        KindCase{"BlurayTrimmed",
                 {{"PRODUCT_KIND", "  BluRay \r\n"}},
                 3,
                 2,
                 "Studio",
                 PUM_UpdateFromWeb,
                 true},
        KindCase{
            "UnknownProduct", {{"PRODUCT_KIND", "Audio"}}, 0, 2, "Studio", PUM_UpdateFromWeb, true},
        KindCase{"MissingProduct",
                 {{"PRODUCT_KIND", "<removed>"}},
                 0,
                 2,
                 "Studio",
                 PUM_UpdateFromWeb,
                 true},
        KindCase{"NoBrand", {{"BRAND_KIND", " None "}}, 1, 0, "", PUM_UpdateFromWeb, true},
        KindCase{
            "BrandTrimmed", {{"BRAND_KIND", " Acme \r\n"}}, 1, 2, "Acme", PUM_UpdateFromWeb, true},
        KindCase{"MissingBrand", {{"BRAND_KIND", "<removed>"}}, 1, 2, "", PUM_UpdateFromWeb, true},
        KindCase{"ToolAndWebAnyCase",
                 {{"PRODUCT_UPDATE_MODE", "UPDATEFROMTOOLANDWEB"}},
                 1,
                 2,
                 "Studio",
                 PUM_UpdateFromToolAndWeb,
                 true},
        KindCase{"MissingModeKeepsTool",
                 {{"PRODUCT_UPDATE_MODE", "<removed>"}},
                 1,
                 2,
                 "Studio",
                 PUM_UpdateFromTool,
                 true},
        KindCase{"UnknownModeDisables",
                 {{"PRODUCT_UPDATE_MODE", "unknown"}},
                 1,
                 2,
                 "Studio",
                 PUM_Unknown,
                 false},
        KindCase{
            "NoUpdate", {{"PRODUCT_UPDATE_MODE", "NoUpdate"}}, 1, 2, "Studio", PUM_NoUpdate, false},
        KindCase{"EmptyUpdateAddressDisables",
                 {{"APPS_UPDATE_URL", ""}},
                 1,
                 2,
                 "Studio",
                 PUM_UpdateFromWeb,
                 false}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(AppConfig, RequiredAttributePresentButEmptyIsNoFailure) {
    RUN_RELOCATED();
    Attributes attributes = ConfigFixture::fullAttributes();
    // Empty is not the same as missing: an empty VERSION is taken as the value, whereas a missing
    // one leaves the earlier text alone, as SecondReadingKeepsMissingTextsAndRecomputesKinds
    // shows.
    attributes["VERSION"] = "";
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(attributes));
    CAppSettings settings;
    EXPECT_TRUE(settings.ReadAppConfig(QString()));
    EXPECT_EQ("", settings.GetVersion());
}

TEST(AppConfig, LanguageFallsBackToSetupLanguageThenEnglishThenPlain) {
    RUN_RELOCATED();
    // Supplies the second choice: when the requested language has no complete pair, the setup
    // language "fr" is tried next.
    ConfigFixture::writeFile(appFile("setup.ini"), "[SetupInfo]\nInitialLanguage=fr\n");
    Attributes attributes = ConfigFixture::fullAttributes();
    // The three pairs differ only in the product name, so the name read back tells which pair was
    // chosen.
    for (const char* language : {"fr", "en_US", ""}) {
        attributes["APPS_PRODUCT_NAME"] = std::string("Product ") + language;
        ConfigFixture::writePair(QString::fromLatin1(language),
                                 ConfigFixture::configXml(attributes));
    }
    // Only the ".key" half of the German pair: the pair is incomplete.
    ConfigFixture::writeKey(appFile("appconfig.de.key"), QStringLiteral("x"));

    CAppSettings settings;
    // German has a key but no XML, so it is passed over and the French pair is read.
    ASSERT_TRUE(settings.ReadAppConfig(QStringLiteral("de")));
    EXPECT_EQ("Product fr", settings.GetProductName());
    // From here the pairs are broken one at a time: French loses its XML, then English its key.
    // Either half missing must be enough to move on to the next choice.
    QFile::remove(appFile("appconfig.fr.xml"));
    ASSERT_TRUE(settings.ReadAppConfig(QStringLiteral("de")));
    EXPECT_EQ("Product en_US", settings.GetProductName());
    QFile::remove(appFile("appconfig.en_US.key"));
    ASSERT_TRUE(settings.ReadAppConfig(QStringLiteral("de")));
    // The trailing space is intended: the plain pair was written with an empty language after
    // "Product ".
    EXPECT_EQ("Product ", settings.GetProductName());
}

TEST(AppConfig, SecondReadingKeepsMissingTextsAndRecomputesKinds) {
    RUN_RELOCATED();
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(ConfigFixture::fullAttributes()));
    CAppSettings settings;
    ASSERT_TRUE(settings.ReadAppConfig(QString()));
    // The second configuration holds the product name alone, so every other expectation shows what
    // a missing attribute does to an object that is already filled.
    ConfigFixture::writePair(QStringLiteral("ja"),
                             ConfigFixture::configXml({{"APPS_PRODUCT_NAME", "Second"}}));
    ASSERT_TRUE(settings.ReadAppConfig(QStringLiteral("ja")));
    EXPECT_EQ("Second", settings.GetProductName());
    // Texts and the update mode keep what the first reading gave.
    EXPECT_EQ("2.3.4", settings.GetVersion());
    EXPECT_EQ("update-address", settings.GetUpdateUrl());
    EXPECT_EQ(PUM_UpdateFromWeb, settings.GetProductUpdateMode());
    // The kinds are worked out anew from the missing attributes and do not keep 1 and "Studio";
    // the results are those of the MissingProduct and MissingBrand cases.
    EXPECT_EQ(0, settings.GetProductKind());
    EXPECT_EQ(2, settings.GetBrandKind());
    EXPECT_EQ("", settings.GetStudioName());
}

// The run log starts in a folder only this user may write, never under a
// fixed name in the shared temporary folder, where another user's file or
// link could stand.
TEST(AppConfig, RunLogStartsInAPrivateFolderOfTheUser) {
    RUN_RELOCATED();
    // Stands for the fixed name in the shared temporary folder. It becomes a link to another file,
    // so a log written to that name would show up in the victim's content.
    const QString planted = Relocation::sandboxPath("tmp/trackcrashed.log");
    const QString victim = Relocation::sandboxPath("tmp/victim");
    ConfigFixture::writeFile(victim, "someone else's\n");
    ASSERT_TRUE(QFile::link(victim, planted));

    // The start path is already chosen by the constructor; no configuration is read in this test.
    CAppSettings settings;
    const QString start = QString::fromStdString(settings.GetRunLogPath());
    const QFileInfo folder(QFileInfo(start).path());
    EXPECT_EQ(Relocation::sandboxPath("home/.cache/VideoConverter"), folder.filePath());
    EXPECT_TRUE(folder.isDir());
    EXPECT_FALSE(folder.isSymLink());
    // Qt reports the owner's rights and the current user's rights as separate flags. For a folder
    // that belongs to the user both sets appear, and together they mean mode 0700, with nothing
    // for group or others.
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser,
              folder.permissions());
    EXPECT_FALSE(start.startsWith(Relocation::sandboxPath("tmp")));
    // Unchanged content shows that nothing was written through the planted link.
    EXPECT_EQ(QByteArray("someone else's\n"), readAll(victim));

    // Without a usable home the start folder is a new private one of random
    // name.
    qputenv("HOME", "/proc/no-home");
    // The cache variable has to go as well, or it could still name a usable folder although the
    // home is not.
    qunsetenv("XDG_CACHE_HOME");
    CAppSettings homeless;
    const QString fallback = QString::fromStdString(homeless.GetRunLogPath());
    EXPECT_NE(planted, fallback);
    // Only the fixed front part of the name can be checked, as the rest is random.
    EXPECT_TRUE(
        QFileInfo(fallback).path().startsWith(Relocation::sandboxPath("tmp/VideoConverter-")))
        << fallback.toStdString();
}

// Each run's log goes into the per-user folder, whose log name is the
// program's own, in place of whatever file is there: the log an earlier run
// moved there, or another file put there since. A folder at that name is
// never replaced: the log then stays where it started, whole.
TEST(AppConfig, ReadingMovesTheRunLogIntoThePerUserFolderInPlaceOfAnyFile) {
    RUN_RELOCATED();
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(ConfigFixture::fullAttributes()));
    // The two folder names equal the studio name and the key word that the full configuration
    // gives, which ValidConfigurationFillsEveryValue checks.
    const QString destination = Relocation::sandboxPath("data/Studio/Converter/trackcrashed.log");
    const QString plainCopy = Relocation::sandboxPath("tmp/appconfig.xml");
    // A file in the temporary folder that happens to bear the configuration's name; the end of the
    // test checks that the readings left it alone.
    ConfigFixture::writeFile(plainCopy, "stale");
    // Four runs: the first moves its log into an empty place, the second
    // replaces the first's; before the third, another file takes the name,
    // before the fourth a folder.
    for (const char* run : {"first", "second", "third", "fourth"}) {
        // Adds the run's name to any failure message, since all four runs share the same checks.
        SCOPED_TRACE(run);
        const bool folder = std::string(run) == "fourth";
        if (std::string(run) == "third") {
            QFile::remove(destination);
            ConfigFixture::writeFile(destination, "the user's\n");
        } else if (folder) {
            QFile::remove(destination);
            // The inner folder makes the one at the log's name non-empty, and its survival is
            // checked after the loop.
            ASSERT_TRUE(QDir().mkpath(destination + QStringLiteral("/kept")));
        }
        // A new object for each run stands for a new start of the program, with its log back at
        // the starting place.
        CAppSettings settings;
        const QString tempLog = QString::fromStdString(settings.GetRunLogPath());
        ASSERT_EQ(Relocation::sandboxPath("home/.cache/VideoConverter/trackcrashed.log"), tempLog);
        // The test writes the log itself and puts the run's name in it, so the content found later
        // tells which run it came from.
        ConfigFixture::writeFile(tempLog, QByteArray(run) + " run\n");

        ASSERT_TRUE(settings.ReadAppConfig(QString()));
        const QString now = QString::fromStdString(settings.GetRunLogPath());
        EXPECT_EQ((folder ? tempLog : destination).toStdString(), now.toStdString());
        EXPECT_EQ(QByteArray(run) + " run\n", readAll(now));
        // Apart from the fourth run the starting file must be gone, which proves a move and not a
        // copy. In the fourth it must still be there, because the log stayed.
        EXPECT_EQ(folder, QFile::exists(tempLog));
        // Read again: the log is where it is.
        ASSERT_TRUE(settings.ReadAppConfig(QString()));
        // The first reading has already settled the log's place, so the second must neither move
        // it again nor report another path.
        EXPECT_EQ(now.toStdString(), settings.GetRunLogPath());
    }
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/kept")).isDir());
    // Not of this program's making: it stays.
    EXPECT_EQ(QByteArray("stale"), readAll(plainCopy));
}

// A home on a disk that comes back as another device (a USB disk, a loop
// image attached again, btrfs at each mount): the log an earlier run moved
// into the per-user folder is replaced; and so it is by a log that starts
// on another disk.
TEST(AppConfig, TheRunLogReplacesItsEarlierOneOnceItsDiskComesBackAsAnotherDevice) {
    // The probe runs only in the outer process and ahead of RUN_RELOCATED, so a machine that
    // cannot mount images skips the test there instead of failing inside the relocated run.
    if (!Relocation::inChild()) {
        TestSupport::LoopImage probe("ext4", "-q -F", 16);
        if (!probe.unavailable().empty()) {
            GTEST_SKIP() << "cannot mount a file system image here: " << probe.unavailable();
        }
    }
    RUN_RELOCATED();
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(ConfigFixture::fullAttributes()));
    TestSupport::LoopImage disk("ext4", "-q -F", 16);
    ASSERT_EQ(disk.unavailable(), "");
    // The home and the per-user folder on that disk.
    ASSERT_EQ(::setenv("HOME", (disk.folder() + "/home").c_str(), 1), 0);
    // With both variables on the image, the log's starting place and its destination share one
    // file system during the two runs of the loop.
    ASSERT_EQ(::setenv("XDG_DATA_HOME", (disk.folder() + "/data").c_str(), 1), 0);
    const QString destination =
        QString::fromStdString(disk.folder() + "/data/Studio/Converter/trackcrashed.log");
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        if (std::string(run) == "second") {
            // The device number is kept so that the check after mounting again can prove it
            // changed. If it stayed the same, the second run would not test what the name of the
            // test promises.
            const dev_t before = disk.device();
            ASSERT_TRUE(disk.unmount()) << disk.unavailable();
            ASSERT_TRUE(disk.mountAgain(true)) << disk.unavailable();
            ASSERT_NE(disk.device(), before);
        }
        CAppSettings settings;
        const QString tempLog = QString::fromStdString(settings.GetRunLogPath());
        // Guards the set-up: a log that started elsewhere would turn this into the case tested
        // after the loop.
        ASSERT_TRUE(tempLog.startsWith(QString::fromStdString(disk.folder()))) << tempLog.toStdString();
        ConfigFixture::writeFile(tempLog, QByteArray(run) + " run\n");
        ASSERT_TRUE(settings.ReadAppConfig(QString()));
        EXPECT_EQ(destination.toStdString(), settings.GetRunLogPath());
        EXPECT_EQ(QByteArray(run) + " run\n", readAll(destination));
        EXPECT_FALSE(QFile::exists(tempLog));
    }
    // A log that starts on another file system (the home elsewhere) is
    // saved whole in place of the one there, and goes from where it started.
    ASSERT_EQ(::setenv("HOME", Relocation::sandboxPath("home").toUtf8().constData(), 1), 0);
    // A new object is needed to pick up the changed HOME. XDG_DATA_HOME still points to the image,
    // so the destination is the same as before while the log now starts on another file system.
    CAppSettings across;
    const QString tempLog = QString::fromStdString(across.GetRunLogPath());
    ASSERT_FALSE(tempLog.startsWith(QString::fromStdString(disk.folder())));
    ConfigFixture::writeFile(tempLog, "third run\n");
    ASSERT_TRUE(across.ReadAppConfig(QString()));
    EXPECT_EQ(destination.toStdString(), across.GetRunLogPath());
    // A rename cannot cross file systems, so the content has to be carried over and the original
    // removed separately. These two checks cover both halves.
    EXPECT_EQ(QByteArray("third run\n"), readAll(destination));
    EXPECT_FALSE(QFile::exists(tempLog));
}
