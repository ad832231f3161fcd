// Translation catalogs: Qt's fallbacks, the program's English and Chinese
// catalogs as built, Qt's own catalogs and the language tables.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include "Languages.h"
#include "TestSupport.h"
#include "Translator.h"

namespace {

// The folder is fixed at build time by joining the macro's string literal with the suffix, so the
// catalogs must have been built there before these tests run.
QString languagesFolder() {
    return QStringLiteral(TARVO_TEST_BIN_DIR "/languages");
}

// Makes the application object once per process and leaves an existing one alone. It is not
// deleted, so later tests can share it; argc and argv are static because QCoreApplication keeps
// referring to them after the constructor returns.
void ensureApp() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
}

// Looks the text up through whatever translators are installed at the moment of the call; with no
// match Qt hands back the source text "Crashed!". The third argument is the disambiguating comment
// and is part of the lookup key.
QString crashed() {
    return QCoreApplication::translate("CrashReportor", "Crashed!", "软件崩溃!");
}

}  // namespace

// The folder holds nothing but Language_de.qm, so a request for de_DE can succeed just by dropping
// the country. The content is a copy of the Chinese catalog, as the file name alone matters here.
TEST(Translator, FallsBackToTheLanguageWithoutCountry) {
    ensureApp();
    TestSupport::TempDir folder;
    ASSERT_TRUE(QFile::copy(languagesFolder() + QStringLiteral("/Language_zh_CN.qm"),
                            QString::fromStdString(folder.file("Language_de.qm"))));
    QTranslator translator;
    EXPECT_TRUE(Translator::loadCatalog(translator, QStringLiteral("Language"),
                                        QStringLiteral("de_DE"),
                                        QString::fromStdString(folder.path())));
    EXPECT_FALSE(translator.isEmpty());
}

TEST(Translator, MissingFolderLoadsNothing) {
    ensureApp();
    QTranslator translator;
    EXPECT_FALSE(Translator::loadCatalog(translator, QStringLiteral("Language"),
                                         QStringLiteral("zh_CN"),
                                         QStringLiteral("/nonexistent/languages")));
}

TEST(Translator, ChineseAndEnglishCatalogsSwitchTheInterfaceTexts) {
    ensureApp();
    QTranslator chinese;
    ASSERT_TRUE(Translator::loadCatalog(chinese, QStringLiteral("Language"),
                                        QStringLiteral("zh_CN"), languagesFolder()));
    QCoreApplication::installTranslator(&chinese);
    EXPECT_EQ(QStringLiteral("软件崩溃!"), crashed());
    // QObject::tr looks in the context "QObject", and its second argument has to match the comment
    // stored in the catalog.
    EXPECT_EQ(QStringLiteral("兆字节"), QObject::tr("MB", "兆字节"));
    // Texts without a usable comment carry their hand-made translation.
    EXPECT_EQ(QStringLiteral("mailto:"), QObject::tr("mailto:", "发送邮件到:"));
    EXPECT_EQ(QStringLiteral("请注意"), QCoreApplication::translate("NoticeDialogClass", "Notice"));
    // Qt asks installed translators in turn, so the Chinese one has to go before the English part;
    // otherwise a text missing from the English catalog could still come back in Chinese.
    QCoreApplication::removeTranslator(&chinese);

    QTranslator english;
    ASSERT_TRUE(Translator::loadCatalog(english, QStringLiteral("Language"),
                                        QStringLiteral("en_US"), languagesFolder()));
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(QStringLiteral("Crashed!"), crashed());
    QCoreApplication::removeTranslator(&english);
}

TEST(Translator, QtCatalogsLoadWithTheirModules) {
    ensureApp();
    QTranslator qt;
    ASSERT_TRUE(Translator::loadCatalog(qt, QStringLiteral("qt"), QStringLiteral("zh_CN"),
                                        languagesFolder()));
    QCoreApplication::installTranslator(&qt);
    // The context belongs to Qt's own classes, not to the program, so a Chinese answer shows that
    // the texts of a Qt module came in with the "qt" catalog.
    EXPECT_EQ(QStringLiteral("取消"), QCoreApplication::translate("QPlatformTheme", "Cancel"));
    QCoreApplication::removeTranslator(&qt);
    QTranslator english;
    EXPECT_TRUE(Translator::loadCatalog(english, QStringLiteral("qt"), QStringLiteral("en_US"),
                                        languagesFolder()));
}

TEST(Languages, TablesHoldTheirCodes) {
    ensureApp();
    const QMap<QString, QString> ui = Languages::uiLanguageNames();
    EXPECT_EQ(35, ui.size());
    EXPECT_EQ(QStringLiteral("English"), ui.value(QStringLiteral("en_US")));
    EXPECT_EQ(QStringLiteral("Simplified-Chinese"), ui.value(QStringLiteral("zh_CN")));
    // QMap keeps its keys sorted, so the first and last key pin both ends of the table, whatever
    // order the entries were added in. Adding or dropping a language means changing the counts
    // here as well.
    EXPECT_EQ(QStringLiteral("ar_SY"), ui.firstKey());
    EXPECT_EQ(QStringLiteral("zh_TW"), ui.lastKey());
    const QMap<QString, QString> iso = Languages::isoLanguageNames();
    EXPECT_EQ(185, iso.size());
    EXPECT_EQ(QStringLiteral("Bokmål"), iso.value(QStringLiteral("nb")));
    EXPECT_EQ(iso.value(QStringLiteral("no")), iso.value(QStringLiteral("nn")));
    EXPECT_EQ(QStringLiteral("Chamorro"), iso.value(QStringLiteral("ch")));
    EXPECT_EQ(24, Languages::textCodecNames().size());
}

// The same key gives "English" in the test above and "英语" here, so the names depend on the
// installed translator. A catalog left installed by one test would break the other, hence the
// removal at the end.
TEST(Languages, InterfaceNamesFollowTheInstalledCatalog) {
    ensureApp();
    QTranslator chinese;
    ASSERT_TRUE(Translator::loadCatalog(chinese, QStringLiteral("Language"),
                                        QStringLiteral("zh_CN"), languagesFolder()));
    QCoreApplication::installTranslator(&chinese);
    EXPECT_EQ(QStringLiteral("英语"), Languages::uiLanguageNames().value(QStringLiteral("en_US")));
    QCoreApplication::removeTranslator(&chinese);
}
