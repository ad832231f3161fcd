// The font tag of text watermarks as the editor and the conversion write it.
#include <gtest/gtest.h>

#include "EngineError.h"
#include "FontTag.h"
#include "TarvoErrors.h"

using enginecomposite::FontTag;
using enginecomposite::ParseFontTag;

namespace {

// Feeds hand-written font tags to ParseFontTag and compares the fields it returns: colour, size,
// face, style flags and text. This helper serves the refusal test: it turns a thrown EngineError
// into its code and returns 0 when parsing succeeds, so a bad tag that is accepted shows up as a
// mismatch.
int failureCode(const std::string& html) {
    try {
        ParseFontTag(html);
    } catch (const enginecommon::EngineError& e) {
        return e.code();
    }
    return 0;
}

}  // namespace

TEST(FontTag, ColoursAreAlphaFirst) {
    struct Case {
        const char* color;
        int alpha, red, green, blue;
    };
    // Eight digits are read in pairs as alpha, red, green, blue: FA FF 80 00 gives 250, 255, 128,
    // 0. Six digits hold the colour alone.
    const Case cases[] = {
        {"#FF00FF00", 255, 0, 255, 0},  // the editor's default: opaque green
        {"#FAFF8000", 250, 255, 128, 0},
        {"#00FFFFFF", 0, 255, 255, 255},
        {"#80102030", 128, 0x10, 0x20, 0x30},
        {"#ff8000", 255, 255, 128, 0},  // without alpha: opaque
    };
    for (const Case& c : cases) {
        const FontTag tag = ParseFontTag(std::string("<font size=\"20\" color=\"") + c.color +
                                         "\" face=\"Times New Roman\" fontstyle=\"\">Hi</font>");
        EXPECT_EQ(tag.alpha, c.alpha) << c.color;
        EXPECT_EQ(tag.red, c.red) << c.color;
        EXPECT_EQ(tag.green, c.green) << c.color;
        EXPECT_EQ(tag.blue, c.blue) << c.color;
        EXPECT_EQ(tag.size, 20);
        EXPECT_EQ(tag.face, "Times New Roman");
        EXPECT_EQ(tag.text, "Hi");
    }
}

TEST(FontTag, StyleWordsInEitherOrder) {
    // The preview writes "underline strikeline italic bold ", the
    // conversion "italic bold underline strikeline".
    for (const char* style :
         {"underline strikeline italic bold ", "italic bold underline strikeline"}) {
        const FontTag tag =
            ParseFontTag(std::string("<font size=\"32\" color=\"#FF00FF00\" face=\"F\" "
                                     "fontstyle=\"") +
                         style + "\">x</font>");
        EXPECT_TRUE(tag.italic && tag.bold && tag.underline && tag.strikeout) << style;
    }
    // Absent attributes are no error, and a style word that is not listed leaves its flag false.
    const FontTag some = ParseFontTag("<font fontstyle=\"underline bold \">x</font>");
    EXPECT_TRUE(some.underline && some.bold);
    EXPECT_FALSE(some.italic || some.strikeout);
}

TEST(FontTag, EscapedTextAndFaceComeBackAsWritten) {
    // Entities are decoded in the face as well as in the text, in hexadecimal and decimal form:
    // 25991 is 0x6587, in UTF-8 E6 96 87. An unknown entity stays as written, and size="9" after
    // the tag is plain text, so the size remains 12.
    const FontTag tag = ParseFontTag(
        "<font size=\"12\" color=\"#FF000000\" face=\"A &quot;B&quot; &amp; C\" "
        "fontstyle=\"\">1 &lt; 2 &amp;&amp; &#x4E2D;&#25991; &gt; &unknown; size=\"9\"</font>");
    EXPECT_EQ(tag.face, "A \"B\" & C");
    EXPECT_EQ(tag.text, "1 < 2 && \xE4\xB8\xAD\xE6\x96\x87 > &unknown; size=\"9\"");
    EXPECT_EQ(tag.size, 12);
}

TEST(FontTag, TextWithoutTagAndEmptyText) {
    // Without a tag the whole input is the text, with its entities still decoded.
    EXPECT_EQ(ParseFontTag("plain &amp; simple").text, "plain & simple");
    EXPECT_EQ(ParseFontTag("<font size=\"32\" color=\"#FF00FF00\"></font>").text, "");
}

TEST(FontTag, BadValuesAreRefused) {
    // One fault each: a colour name, seven digits, digits that are not hexadecimal, a size that is
    // no number, a negative size, an unknown style word, and a tag that is never closed.
    for (const char* html : {
             "<font color=\"green\">x</font>",
             "<font color=\"#FF00FF0\">x</font>",
             "<font color=\"#GG00FF00\">x</font>",
             "<font size=\"big\">x</font>",
             "<font size=\"-3\">x</font>",
             "<font fontstyle=\"shadow\">x</font>",
             "<font size=\"3\"",
         }) {
        EXPECT_EQ(failureCode(html), ERR_BAD_PARAM) << html;
    }
}
