// Start-up decisions: the skin chosen, the catalog locales and the splash
// size.
#include <gtest/gtest.h>

#include "StartupRules.h"
#include "VSplashScreen.h"

struct SkinChoice {
    const char* name;
    QStringList skins;
    const char* stored;
    const char* expected;
};

// GoogleTest finds this function by argument-dependent lookup, so a failure message shows the
// case's name instead of a byte dump of the struct.
void PrintTo(const SkinChoice& choice, std::ostream* os) {
    *os << choice.name;
}

class StartupSkin : public ::testing::TestWithParam<SkinChoice> {};

TEST_P(StartupSkin, IsChosenByTheStartupRules) {
    const SkinChoice& choice = GetParam();
    EXPECT_EQ(QString::fromLatin1(choice.expected),
              chooseStartupSkin(choice.skins, QString::fromLatin1(choice.stored)));
}

// The expected values show that case is ignored in matching but the list's spelling is not what
// comes back: stored "bLUE" against "Blue" gives "bLUE", and a listed "Skin_Default" gives
// "skin_default". The name becomes the test's suffix, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSkin,
    ::testing::Values(
        SkinChoice{"NoSkin", {}, "skin_default", ""},
        SkinChoice{"OnlyOne", {"blue"}, "skin_default", "blue"},
        SkinChoice{"StoredOtherCase", {"Blue", "skin_default"}, "bLUE", "bLUE"},
        SkinChoice{"StoredMissingTakesDefault", {"Blue", "Skin_Default"}, "red", "skin_default"},
        SkinChoice{"NothingStored", {"Blue", "skin_default"}, "", "skin_default"},
        SkinChoice{"NoDefaultTakesFirst", {"Blue", "Green"}, "red", "Blue"}),
    [](const ::testing::TestParamInfo<SkinChoice>& info) { return std::string(info.param.name); });

TEST(StartupRules, CatalogLocalesTryInterfaceThenSystemThenEnglish) {
    EXPECT_EQ(QStringList({"zh_CN", "de_DE", "en_US"}),
              catalogLocales(QStringLiteral("zh_CN"), QStringLiteral("de_DE")));
}

// 1.4f is stored slightly below 1.4, so 470 and 280 times it fall just short of 658 and 392 and
// are cut to 657 and 391. Rounding the products to float before the cut would give 658 and 392.
TEST(StartupRules, SplashSizeIsCutTowardZero) {
    EXPECT_EQ(QSize(470, 280), VSplashScreen::scaledSize(1.0f));
    EXPECT_EQ(QSize(657, 391), VSplashScreen::scaledSize(1.4f));
    EXPECT_EQ(QSize(940, 560), VSplashScreen::scaledSize(2.0f));
}
