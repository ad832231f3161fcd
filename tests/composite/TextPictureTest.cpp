// Text watermarks drawn with Qt's text layout: their measured box, colour,
// styles and Chinese characters.
#include <gtest/gtest.h>

#include <string>

#include "Canvas.h"
#include "TextPicture.h"

using enginecomposite::DrawHtmlText;
using enginecomposite::RgbaPicture;

namespace {

std::string tag(const std::string& text, int size = 32, const std::string& style = "",
                const std::string& color = "#FF00FF00", const std::string& face = "DejaVu Sans") {
    return "<font size=\"" + std::to_string(size) + "\" color=\"" + color + "\" face=\"" + face +
           "\" fontstyle=\"" + style + "\">" + text + "</font>";
}

// Pixels with some alpha.
int ink(const RgbaPicture& p) {
    int count = 0;
    for (size_t i = 3; i < p.pixels.size(); i += 4) {
        count += p.pixels[i] > 0 ? 1 : 0;
    }
    return count;
}

// Inked pixels in rows [from, to).
int inkInRows(const RgbaPicture& p, int from, int to) {
    int count = 0;
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < p.width; ++x) {
            count += p.row(y)[x * 4 + 3] > 0 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST(TextPicture, IsTheTextsMeasuredBoxInItsColour) {
    const RgbaPicture hi = DrawHtmlText(tag("Hi"));
    ASSERT_FALSE(hi.empty());
    EXPECT_GE(hi.height, 32);
    EXPECT_LE(hi.height, 48);
    EXPECT_GT(hi.width, 20);
    EXPECT_LT(hi.width, 80);
    int opaqueGreen = 0;
    for (size_t i = 0; i < hi.pixels.size(); i += 4) {
        if (hi.pixels[i + 3] == 255) {
            EXPECT_EQ(hi.pixels[i], 0);
            EXPECT_EQ(hi.pixels[i + 1], 255);
            EXPECT_EQ(hi.pixels[i + 2], 0);
            ++opaqueGreen;
        }
    }
    EXPECT_GT(opaqueGreen, 50);
    // The box grows with the text and the size.
    EXPECT_GT(DrawHtmlText(tag("Hi there")).width, hi.width);
    const RgbaPicture big = DrawHtmlText(tag("Hi", 64));
    EXPECT_GE(big.height, hi.height * 2 - 4);
    // A second line doubles the height.
    EXPECT_GE(DrawHtmlText(tag("Hi\nHi")).height, hi.height * 2 - 2);
}

TEST(TextPicture, AlphaOfTheColourIsTheTextsOpacity) {
    const RgbaPicture half = DrawHtmlText(tag("Hi", 32, "", "#80FF0000"));
    int maxAlpha = 0;
    for (size_t i = 3; i < half.pixels.size(); i += 4) {
        maxAlpha = std::max<int>(maxAlpha, half.pixels[i]);
    }
    EXPECT_NEAR(maxAlpha, 128, 2);
    // Fully transparent text is still measured (the editor's start text).
    const RgbaPicture invisible = DrawHtmlText(tag("Hello,World!", 32, "", "#00FFFFFF"));
    EXPECT_FALSE(invisible.empty());
    EXPECT_EQ(ink(invisible), 0);
}

TEST(TextPicture, EmptyTextOrSizeZeroDrawNothing) {
    EXPECT_TRUE(DrawHtmlText(tag("")).empty());
    EXPECT_TRUE(DrawHtmlText(tag("Hi", 0)).empty());
}

TEST(TextPicture, StylesChangeTheInk) {
    const RgbaPicture regular = DrawHtmlText(tag("Watermark"));
    const RgbaPicture bold = DrawHtmlText(tag("Watermark", 32, "bold"));
    const RgbaPicture italic = DrawHtmlText(tag("Watermark", 32, "italic"));
    EXPECT_GT(ink(bold), ink(regular) * 11 / 10);
    EXPECT_NE(italic.pixels, regular.pixels);
    // Underline inks the rows below the letters' base, strike-out the
    // middle of the empty stretch between words.
    const RgbaPicture under = DrawHtmlText(tag("aaaa", 32, "underline"));
    const RgbaPicture plain = DrawHtmlText(tag("aaaa"));
    ASSERT_EQ(under.height, plain.height);
    const int low = plain.height * 3 / 4;
    EXPECT_GT(inkInRows(under, low, under.height), inkInRows(plain, low, plain.height) + 20);
    const RgbaPicture struck = DrawHtmlText(tag("a   a", 32, "strikeline"));
    const RgbaPicture gap = DrawHtmlText(tag("a   a"));
    EXPECT_GT(ink(struck), ink(gap) + 20);
}

TEST(TextPicture, ChineseCharactersAreDrawnFromAFontThatHasThem) {
    // Any face: characters it lacks come from the installed Chinese font.
    const RgbaPicture zhong = DrawHtmlText(tag("\xE4\xB8\xAD", 40, "", "#FFFFFFFF",
                                               "Times New Roman"));
    const RgbaPicture wen = DrawHtmlText(tag("\xE6\x96\x87", 40, "", "#FFFFFFFF",
                                             "Times New Roman"));
    ASSERT_FALSE(zhong.empty());
    ASSERT_FALSE(wen.empty());
    EXPECT_GT(ink(zhong), 100);
    // Two different characters, not the same missing-glyph box twice.
    EXPECT_NE(zhong.pixels, wen.pixels);
    EXPECT_GE(zhong.width, 30);
}
