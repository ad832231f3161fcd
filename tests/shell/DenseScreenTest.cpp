// Run on a 1920 x 1200 virtual display at 150 dpi (about 325 x 203 mm, a
// 383 mm diagonal): the skin manager measures a dense screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include "CSkinManager.h"
#include "TestSupport.h"
#include "VSplashScreen.h"

TEST(DenseScreen, GetsTheMultipleAndTheStyleSheetVariant) {
    static int argc = 1;
    static char name[] = "dense";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The expected values below hold only for this display, so any other size ends the test here.
    ASSERT_EQ(QSize(1920, 1200), QGuiApplication::primaryScreen()->geometry().size());
    CSkinManager* skins = CSkinManager::instance();
    // Floats are compared exactly, so the multiple must be the float nearest 1.4, not a computed
    // neighbour.
    EXPECT_EQ(1.4f, skins->GetMultiple());
    EXPECT_EQ(QStringLiteral("r150_"), skins->GetStyleSheetPrefix());

    TestSupport::TempDir root;
    root.write("skin_default/splash.css", "plain");
    root.write("skin_default/r150_splash.css", "dense");
    // Has no "r150_" counterpart, so asking for it must fall back to the plain file, while
    // splash.css resolves to its dense variant.
    root.write("skin_default/edit.css", "only plain");
    skins->SetSkinsPath(QString::fromStdString(root.path()));
    skins->SetSkin(QStringLiteral("skin_default"));
    EXPECT_EQ(QStringLiteral("dense"), skins->GetStyleSheet(QStringLiteral("splash.css")));
    EXPECT_EQ(QStringLiteral("only plain"), skins->GetStyleSheet(QStringLiteral("edit.css")));
    EXPECT_EQ(QSize(657, 391), VSplashScreen::scaledSize(skins->GetMultiple()));
}
