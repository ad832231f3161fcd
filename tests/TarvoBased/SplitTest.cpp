/*
 * Runs the text-splitting helpers over tables of inputs: narrow and wide splitting, command-line
 * parsing and decoding of hexadecimal fields. Delimiters form a set of single characters, not a
 * sequence, and empty pieces are dropped. The command-line and hexadecimal functions fill a
 * variable of the caller and return the size of the result; the tests start that variable with old
 * content to show that it is replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseException.h"
#include "sysutils_split.h"

using namespace TarvoBased;

namespace {
using Pieces = std::vector<std::string>;
}  // namespace

TEST(SplitString, PiecesBetweenDelimiters) {
    struct Case {
        std::string text;
        std::string delimiters;
        Pieces expected;
    };
    // Leading, doubled and trailing delimiters add no empty pieces, and an empty set leaves the
    // text whole. With the set cut at its zero character only the comma counts, so "a;b,c" gives
    // "a;b" and "c".
    const Case cases[] = {
        {"a;;b;", ";", {"a", "b"}},
        {";;a;b", ";", {"a", "b"}},
        {"", ";", {}},
        {";;;", ";", {}},
        {"abc", "", {"abc"}},
        {"a\\b/c", "\\/", {"a", "b", "c"}},
        {"movieid=1&astreamid=2", "&", {"movieid=1", "astreamid=2"}},
        // A zero character ends the text and the delimiter set.
        {std::string("a;b\0;c", 6), ";", {"a", "b"}},
        {"a;b,c", std::string(",\0;", 3), {"a;b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "] at [" + c.delimiters + "]");
        EXPECT_EQ(split_string(c.text, c.delimiters), c.expected);
    }
}

TEST(SplitString, WideTextsSplitTheSameWay) {
    using WPieces = std::vector<std::wstring>;
    EXPECT_EQ(split_wstring(L"a;;b;", L";"), (WPieces{L"a", L"b"}));
    EXPECT_EQ(split_wstring(L"", L";"), WPieces{});
    EXPECT_EQ(split_wstring(L"abc", L""), WPieces{L"abc"});
    EXPECT_EQ(split_wstring(L"a\\b/c", L"\\/"), (WPieces{L"a", L"b", L"c"}));
    // The bullet, a character outside ASCII, works as a delimiter while the accented letters stay
    // in their piece.
    EXPECT_EQ(split_wstring(L"\u00e9t\u00e9\u2022x", L"\u2022"), (WPieces{L"\u00e9t\u00e9", L"x"}));
}

TEST(ParseCommandLine, ArgumentsByQuotesAndEscapes) {
    struct Case {
        const char* line;
        Pieces expected;
    };
    // Outside quotes, a backslash before a quote or another backslash yields that character,
    // before n it stays, and at the end of the line it vanishes. A quote opens a quoted argument
    // only at the start of a word, so x"y z" breaks at the space.
    const Case cases[] = {
        {R"(a "b c" d)", {"a", "b c", "d"}},
        {R"("" x)", {"", "x"}},
        {R"(a\"b)", {"a\"b"}},
        {R"(a\n)", {"a\\n"}},
        {R"(x"y z")", {"x\"y", "z\""}},
        {R"(a\)", {"a"}},
        {R"(a\\b)", {"a\\b"}},
        {"", {}},
        {"    ", {}},
        {"  one   two  ", {"one", "two"}},
        // Inside quotes: a quote not followed by a space or the end is plain,
        // and escapes still work.
        {R"("a"b c" d)", {"a\"b c", "d"}},
        {R"("say \"hi\"" x)", {"say \"hi\"", "x"}},
        {R"("c:\dir\")", {"c:\\dir\""}},
        // An unclosed quote keeps what it collected.
        {R"("open end)", {"open end"}},
        {R"(")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.line + "]");
        std::vector<std::string> arguments{"stale"};
        EXPECT_EQ(parse_command_line(c.line, arguments), static_cast<int>(c.expected.size()));
        EXPECT_EQ(arguments, c.expected);
    }
}

TEST(DecodeHexFields, FieldsBecomeOneByteString) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::string expected;
    };
    // A field with an odd number of digits adds nothing: "414;42" gives just "B". Digits of either
    // case are accepted, and the result may hold zero bytes, hence the explicit length of 3.
    const Case cases[] = {
        {"4142;4A", ";", "AB\x4A"},
        {"414;42", ";", "B"},
        {"00ff;;0A", ";", std::string("\x00\xFF\x0A", 3)},
        {"6a6B", "", "jk"},
        {"41 42,43", " ,", "ABC"},
        {"", ";", ""},
        {"zz;41", ";", "A"},  // a field that is not hexadecimal adds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        std::string result = "stale";
        EXPECT_EQ(decode_hex_fields(result, c.text, c.delimiters),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(result, c.expected);
    }
}

TEST(DecodeHexFields, NullTextIsBadPointer) {
    // The null check has to come before the result is cleared, because the old content must
    // survive the exception.
    std::string result = "kept";
    try {
        decode_hex_fields(result, nullptr, ";");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_BAD_POINTER);
        EXPECT_STREQ(e.GetMessage(), "Bad pointer");
    }
    EXPECT_EQ(result, "kept");
}
