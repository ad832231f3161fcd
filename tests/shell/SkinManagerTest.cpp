// Skins: screen multiples, the skin list, selection of folder and resource
// skins, style sheets with screen variants and "%skinpath%".
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "CSkinManager.h"
#include "TestSupport.h"

namespace {

// Qt allows one application object per process, so it is created on first need and never deleted,
// which lets the following tests share it. The arguments are static because QApplication keeps
// references to them.
void ensureApp() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QApplication(argc, argv);
    }
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Compiles folder into a resource file whose entries lie at the root.
bool compileSkin(const QString& folder, const QStringList& files, const QString& output) {
    // Names in the list are relative to the list file, which is therefore written into the skin
    // folder itself. With the prefix "/", "splash.css" lies at the root of the resource file and
    // not below a skin name.
    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">");
    for (const QString& file : files) {
        qrc += QStringLiteral("<file>%1</file>").arg(file);
    }
    qrc += QStringLiteral("</qresource></RCC>");
    QFile list(folder + QStringLiteral("/skin.qrc"));
    list.open(QIODevice::WriteOnly);
    list.write(qrc.toUtf8());
    // Closing flushes the list to disk before rcc, a separate process, reads it.
    list.close();
    QProcess rcc;
    rcc.setWorkingDirectory(folder);
    rcc.start(QStringLiteral(TARVO_RCC), QStringList() << QStringLiteral("-binary")
                                                       << QStringLiteral("skin.qrc")
                                                       << QStringLiteral("-o") << output);
    // False when rcc does not start, takes longer than 30 seconds or reports an error.
    return rcc.waitForFinished(30000) && rcc.exitCode() == 0;
}

}  // namespace

struct ScreenCase {
    int width;
    int height;
    int diagonalMm;
    float multiple;
    const char* prefix;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenCase.
void PrintTo(const ScreenCase& screen, std::ostream* os) {
    *os << screen.width << "x" << screen.height << "_" << screen.diagonalMm << "mm";
}

class ScreenMultiple : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenMultiple, FollowsTheScreenSize) {
    const ScreenCase& screen = GetParam();
    // Neither start value is an expected result, so an output left untouched fails the test, even
    // where the expected prefix is empty.
    float multiple = 0;
    QString prefix = QStringLiteral("unset");
    CSkinManager::multipleForScreen(screen.width, screen.height, screen.diagonalMm, &multiple,
                                    &prefix);
    EXPECT_EQ(screen.multiple, multiple);
    EXPECT_EQ(QString::fromLatin1(screen.prefix), prefix);
}

// Pixels and diagonal both count: 1920x1200 gets 1.4 at 400 mm but 1.0 at 431 mm. Density alone
// does not decide, as 1680x1050 at 430 mm has fewer pixels per millimetre than the latter and
// still gets 1.4. A screen reporting only zeros gets the plain multiple and no prefix.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenMultiple,
                         ::testing::Values(ScreenCase{2560, 1440, 0, 1.0f, ""},
                                           ScreenCase{1920, 1080, 300, 1.0f, ""},
                                           ScreenCase{3840, 2160, 700, 2.0f, "r200_"},
                                           ScreenCase{1920, 1200, 400, 1.4f, "r150_"},
                                           ScreenCase{1920, 1200, 431, 1.0f, ""},
                                           ScreenCase{1680, 1050, 430, 1.4f, "r150_"},
                                           ScreenCase{1366, 768, 300, 1.0f, ""},
                                           ScreenCase{0, 0, 0, 1.0f, ""}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             const ScreenCase& s = info.param;
                             // Test names must be unique and free of punctuation. The diagonal is
                             // needed in them because 1920x1200 occurs twice, giving for instance
                             // "1920x1200_400mm".
                             return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                                    std::to_string(s.diagonalMm) + "mm";
                         });

TEST(ScreenMultiple, DiagonalIsCutToWholeMillimetres) {
    EXPECT_EQ(500, CSkinManager::diagonalMillimetres(300, 400));
    // The square root of 345.6² + 215.9² is about 407.495, which gives 407.
    EXPECT_EQ(407, CSkinManager::diagonalMillimetres(345.6, 215.9));
}

// The skin manager is one instance for the whole process and keeps its selection, so this test
// must run before any other has chosen a skin. It holds that place by being the first of its
// suite.
TEST(SkinManager, NothingSelectedGivesNoPathAndNoStyleSheet) {
    ensureApp();
    CSkinManager* skins = CSkinManager::instance();
    EXPECT_TRUE(skins->GetCurrentSkinPath().isEmpty());
    EXPECT_TRUE(skins->GetStyleSheet(QStringLiteral("splash.css")).isEmpty());
    // A name that matches no skin leaves the selection as it was, here empty.
    skins->SetSkin(QStringLiteral("unknown"));
    EXPECT_TRUE(skins->GetCurrentSkinName().isEmpty());
}

TEST(SkinManager, ListsFolderAndResourceSkinsOnce) {
    ensureApp();
    TestSupport::TempDir root;
    root.mkdir("alpha");
    root.mkdir("both");
    // The same name as a folder and as a resource file must make one entry. With "alpha" and
    // "packed" that gives three, as the text file does not count.
    root.write("both.rcc", "not used");
    root.write("packed.rcc", "data");
    root.write("notes.txt", "not a skin");
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(q(root.path()));
    QStringList listed = skins->GetSkinList();
    EXPECT_EQ(3, listed.size());
    // Sorted first, so the test does not depend on the order in which the skins are found.
    listed.sort();
    EXPECT_EQ(
        QStringList({QStringLiteral("alpha"), QStringLiteral("both"), QStringLiteral("packed")}),
        listed);
    // The folder wins over the resource file of the same name.
    skins->SetSkin(QStringLiteral("both"));
    EXPECT_EQ(q(root.path()) + QStringLiteral("/both/"), skins->GetCurrentSkinPath());
}

TEST(SkinManager, SelectionIgnoresCaseAndKeepsTheCallersSpelling) {
    ensureApp();
    TestSupport::TempDir root;
    // The placeholder is written in mixed case and must still be replaced. It stands for the skin
    // folder without a closing slash, so the slash before "a.png" is not doubled.
    root.write("skin_default/edit.css", "QLineEdit { image: url(%SkinPath%/a.png); }");
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(q(root.path()));
    skins->SetSkin(QStringLiteral("SKIN_DEFAULT"));
    EXPECT_EQ(QStringLiteral("SKIN_DEFAULT"), skins->GetCurrentSkinName());
    // The path has the folder's spelling on disk, while the name above keeps the caller's.
    EXPECT_EQ(q(root.path()) + QStringLiteral("/skin_default/"), skins->GetCurrentSkinPath());
    EXPECT_EQ(
        QStringLiteral("QLineEdit { image: url(%1/skin_default/a.png); }").arg(q(root.path())),
        skins->GetStyleSheet(QStringLiteral("edit.css")));
    EXPECT_TRUE(skins->GetStyleSheet(QStringLiteral("missing.css")).isEmpty());
    // An unknown name does not clear an earlier selection.
    skins->SetSkin(QStringLiteral("nothing"));
    EXPECT_EQ(QStringLiteral("SKIN_DEFAULT"), skins->GetCurrentSkinName());
}

TEST(SkinManager, ScreenVariantIsUsedOnlyForTheCurrentPrefix) {
    ensureApp();
    TestSupport::TempDir root;
    root.write("s/edit.css", "plain");
    root.write("s/r150_edit.css", "dense");
    root.write("s/r200_edit.css", "denser");
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(q(root.path()));
    skins->SetSkin(QStringLiteral("s"));
    const QString prefix = skins->GetStyleSheetPrefix();
    // The prefix depends on the display the test runs on, so the expected text is chosen from it.
    // The three files differ in content, which shows which one was read.
    const QString expected = prefix == QLatin1String("r150_")   ? QStringLiteral("dense")
                             : prefix == QLatin1String("r200_") ? QStringLiteral("denser")
                                                                : QStringLiteral("plain");
    EXPECT_EQ(expected, skins->GetStyleSheet(QStringLiteral("edit.css")));
}

TEST(SkinManager, SwitchingResourceSkinsKeepsOnlyTheNewOneMounted) {
    ensureApp();
    TestSupport::TempDir root;
    TestSupport::TempDir work;
    work.write("one/splash.css", "one %skinpath%");
    work.write("two/splash.css", "two");
    // Compiled from one temporary folder into another: the skins path then holds only the resource
    // files, and no folder "one" is there to win over "one.rcc".
    ASSERT_TRUE(compileSkin(q(work.path()) + QStringLiteral("/one"), {QStringLiteral("splash.css")},
                            q(root.file("one.rcc"))));
    ASSERT_TRUE(compileSkin(q(work.path()) + QStringLiteral("/two"), {QStringLiteral("splash.css")},
                            q(root.file("two.rcc"))));
    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(q(root.path()));
    skins->SetSkin(QStringLiteral("one"));
    EXPECT_EQ(QStringLiteral(":/one/"), skins->GetCurrentSkinPath());
    // For a resource skin the placeholder becomes the resource path, again without its closing
    // slash: "one %skinpath%" turns into "one :/one".
    EXPECT_EQ(QStringLiteral("one :/one"), skins->GetStyleSheet(QStringLiteral("splash.css")));
    // Shows that the first skin was mounted, so its absence after the switch means it was
    // unmounted.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/one/splash.css")));

    skins->SetSkin(QStringLiteral("two"));
    EXPECT_EQ(QStringLiteral("two"), skins->GetStyleSheet(QStringLiteral("splash.css")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/two/splash.css")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/one/splash.css")));
}
