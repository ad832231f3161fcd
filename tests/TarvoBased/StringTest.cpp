/*
 * Checks the string, wildcard, number and rectangle helpers of sysutils_string.h by feeding them
 * literal inputs and comparing the answers. Larger groups of cases sit in a local table walked by
 * one loop, and SCOPED_TRACE names the current row, since a failing line inside the loop does not
 * tell which input caused it. The tests share no changing state, so their order does not matter.
 * The checks are EXPECT and not ASSERT, so one failing row does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "sysutils_string.h"

using namespace TarvoBased;

namespace {

// The conversion of -1 gives the largest unsigned value, which left_string and mid_string must
// take as "up to the end". In the comparison table it is only a marker that selects the function
// without a count.
const unsigned kToEnd = static_cast<unsigned>(-1);

// Comparing edge by edge lets a failure name the wrong edge. The reported line lies in this
// helper, so callers with several rows need a SCOPED_TRACE to tell them apart.
void expectRect(const RectF& r, float left, float top, float right, float bottom) {
    EXPECT_FLOAT_EQ(r.left, left);
    EXPECT_FLOAT_EQ(r.top, top);
    EXPECT_FLOAT_EQ(r.right, right);
    EXPECT_FLOAT_EQ(r.bottom, bottom);
}

}  // namespace

TEST(StringCase, ChangesAsciiLettersOnly) {
    // "é" in UTF-8 must come through untouched.
    const std::string text = "Abc-xYz_09 \xC3\xA9";
    EXPECT_EQ(to_upper_case(text), "ABC-XYZ_09 \xC3\xA9");
    EXPECT_EQ(to_lower_case(text), "abc-xyz_09 \xC3\xA9");

    // An array is needed because the in-place functions write into it. The bytes C3 89 are an
    // upper-case "É"; they must stay as they are even when the text is lowered, where a full
    // Unicode conversion would give C3 A9.
    char buffer[] = "MiXed 1\xC3\x89";
    to_lower_in_place(buffer);
    EXPECT_STREQ(buffer, "mixed 1\xC3\x89");
    to_upper_in_place(buffer);
    EXPECT_STREQ(buffer, "MIXED 1\xC3\x89");
    // A null buffer must simply be accepted, so there is no result to compare.
    to_upper_in_place(nullptr);
}

TEST(StringCase, CompareNoCase) {
    struct Case {
        const char* a;
        const char* b;
        unsigned n;
        int sign;
    };
    // With n = 3 only "abc" is compared and the result is 0; with n = 4 "x" against "y" decides.
    // '_' (0x5F) lies between 'Z' and 'a', so -1 shows that letters are folded to lower case:
    // folded to upper case, 'A' (0x41) would come first. Null sorts before any text and equals
    // null.
    const Case cases[] = {
        {"Movie", "mOVIE", kToEnd, 0}, {"abc", "abd", kToEnd, -1},    {"b", "A", kToEnd, 1},
        {"ab", "abc", kToEnd, -1},     {"abcX", "ABCy", 3, 0},        {"abcX", "ABCy", 4, -1},
        {"", "", kToEnd, 0},           {"_", "a", kToEnd, -1},  // '_' sorts before lower case
        {nullptr, "a", kToEnd, -1},    {nullptr, nullptr, kToEnd, 0},
    };
    for (const Case& c : cases) {
        // std::string cannot be built from a null pointer, so null rows get a readable word
        // instead.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        const int result =
            c.n == kToEnd ? compare_no_case(c.a, c.b) : compare_no_case_n(c.a, c.b, c.n);
        // Only the sign of the result is fixed, not its size. The subtraction reduces it to -1, 0
        // or 1: a result of 32 gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(StringSearch, FindString) {
    struct Case {
        const char* text;
        int start;
        const char* pattern;
        int expected;
    };
    // start is the first index a match may begin at, and the answer counts from the beginning of
    // the text, not from start: "abcabc" searched from 1 gives 3. An empty pattern or a negative
    // start finds nothing.
    const Case cases[] = {
        {"abc", 3, "c", -1},     {"abc", 2, "c", 2},   {"abcabc", 1, "abc", 3},
        {"abcabc", 0, "abc", 0}, {"abc", 0, "", -1},   {"abc", 1, "bcd", -1},
        {"", 0, "a", -1},        {"abc", -1, "a", -1}, {"aaa", 1, "aa", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start) + " for " +
                     c.pattern);
        EXPECT_EQ(find_string(c.text, c.start, c.pattern), c.expected);
    }
}

TEST(StringSearch, FindLastString) {
    struct Case {
        const char* text;
        int start;
        const char* pattern;
        int expected;
    };
    // Here start is the last index at which a match may begin, and the match may run past it:
    // "abcabc" with start 3 gives 3, although that match ends at index 5. With start 2 only the
    // match at 0 is left. A start beyond the end is accepted, a negative one finds nothing.
    const Case cases[] = {
        {"abcabc", 100, "abc", 3}, {"abcabc", 2, "abc", 0}, {"abcabc", 3, "abc", 3},
        {"abcabc", 5, "bc", 4},    {"abc", 10, "bcd", -1},  {"", 0, "a", -1},
        {"abc", 2, "", -1},        {"abc", 2, "x", -1},     {"abc", -1, "a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " before " + std::to_string(c.start) + " for " +
                     c.pattern);
        EXPECT_EQ(find_last_string(c.text, c.start, c.pattern), c.expected);
    }
}

TEST(StringCut, LeftRightMid) {
    // Counts beyond the text are clipped and not refused, so asking for 9 characters of 6 gives
    // all 6.
    EXPECT_EQ(left_string("abcdef", 2), "ab");
    EXPECT_EQ(left_string("abcdef", 6), "abcdef");
    EXPECT_EQ(left_string("abcdef", kToEnd), "abcdef");
    EXPECT_EQ(left_string("abcdef", 0), "");
    EXPECT_EQ(right_string("abcdef", 2), "ef");
    EXPECT_EQ(right_string("abcdef", 9), "abcdef");
    EXPECT_EQ(right_string("abcdef", 0), "");
    EXPECT_EQ(mid_string("abcdef", 2, 3), "cde");
    // Position plus count would wrap here (2 + kToEnd is 1 in unsigned arithmetic), so the count
    // has to be limited by what is left of the text before the two are added.
    EXPECT_EQ(mid_string("abcdef", 2, kToEnd), "cdef");
    EXPECT_EQ(mid_string("abcdef", 4, 10), "ef");
    // A position equal to the length is still valid and leaves nothing to cut.
    EXPECT_EQ(mid_string("abcdef", 6, 1), "");
    EXPECT_EQ(mid_string("", 0, kToEnd), "");
}

TEST(StringTrim, LeftRightAndFixedRightSet) {
    // One set goes to all three functions, yet "both" is not the left and right results combined.
    // For "xxaxx" with set "x", trim_string gives "axx": the left side obeys the set, while the
    // right side keeps its x.
    struct Case {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
        const char* both;
    };
    const Case cases[] = {
        // The right side of trim_string always drops " \r\n" and never tabs.
        {"\tx\t", " \t", "x\t", "\tx", "x\t"},
        {"  value \r\n", " ", "value \r\n", "  value \r\n", "value"},
        {"xxaxx", "x", "axx", "xxa", "axx"},
        {"    ", " ", "", "", ""},
        {"", " ", "", "", ""},
        {"abc", "", "abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] set [" + c.set + "]");
        EXPECT_EQ(trim_left_chars(c.text, c.set), c.left);
        EXPECT_EQ(trim_right_chars(c.text, c.set), c.right);
        EXPECT_EQ(trim_string(c.text, c.set), c.both);
    }
}

TEST(StringSplit, SplitAtFirst) {
    std::string left = "L";
    std::string right = "R";
    // Only the first separator counts, so the second "=" stays in the right part.
    EXPECT_TRUE(split_at_first("key=value=more", "=", &left, &right));
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value=more");

    EXPECT_TRUE(split_at_first("a::b", "::", &left, &right));
    EXPECT_EQ(left, "a");
    EXPECT_EQ(right, "b");

    EXPECT_TRUE(split_at_first("a=", "=", &left, &right));
    EXPECT_EQ(left, "a");
    EXPECT_EQ(right, "");

    // A separator at index 0 is treated like a missing one: the call returns false and leaves both
    // outputs alone.
    for (const char* text : {"=x", "no separator", ""}) {
        SCOPED_TRACE(text);
        // Fresh markers for each text show a write that an earlier round would otherwise have
        // hidden.
        left = "L";
        right = "R";
        EXPECT_FALSE(split_at_first(text, "=", &left, &right));
        EXPECT_EQ(left, "L");
        EXPECT_EQ(right, "R");
    }

    // The same string is input and left output, so the result must not depend on the input staying
    // unchanged during the call. A null right output means that part is dropped.
    std::string text = "in=out";
    EXPECT_TRUE(split_at_first(text, "=", &text, nullptr));
    EXPECT_EQ(text, "in");
}

TEST(StringReplace, ReplaceString) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // In "aaaa" the matches of "aa" start at 0 and 2, which gives "bb". Searching the inserted
    // text again would never end for "a" -> "aa". An empty "from" leaves the text as it is.
    const Case cases[] = {
        {"a/b/c", "/", "_", "a_b_c"}, {"/a", "/", "XY", "XYa"},  {"abc", "/", "_", "abc"},
        {"abc", "", "_", "abc"},      {"aaaa", "aa", "b", "bb"},  // no overlapping occurrences
        {"aaa", "a", "aa", "aaaaaa"},  // replaced text is not searched again
        {"abab", "ab", "", ""},       {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
        // Both functions run over the same table because they must give identical answers.
        EXPECT_EQ(replace_string(c.text, c.from, c.to), c.expected);
        EXPECT_EQ(replace_all_string(c.text, c.from, c.to), c.expected);
    }
}

TEST(StringMatch, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    };
    // The pattern has to cover the whole text, and case is ignored. "a*b?" on "abcbd" needs
    // backtracking: with the star empty, "b?" takes "bc" and leaves "bd" over, so the star must
    // grow to "bc" before "b?" can take the final "bd".
    const Case cases[] = {
        {"Movie.MKV", "*.mkv", true},
        {"Movie.MKV", "?.mkv", false},
        {"M.MKV", "?.mkv", true},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"anything at all", "*", true},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcbd", "a*b?", true},
        {"abcbd", "a*bc", false},
        {"abc", "abc*", true},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"a.b.c", "*.*.*", true},
        {"aXbYc", "a*b*d", false},
        {"\xC3\xA9t\xC3\xA9", "?t*", false},  // "?" is one byte, not one character
        {"\xC3\xA9t\xC3\xA9", "??t*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(wildcard_match(c.text, c.pattern), c.expected);
    }
}

TEST(StringMatch, ManyStarsOnLongTextAnswerWithoutBlowingUp) {
    // Each star could stop at thousands of places, and a matcher that tries all combinations would
    // practically never finish. There is no time check, so such a matcher would show up as a
    // hanging test.
    const std::string text(5000, 'a');
    EXPECT_FALSE(wildcard_match(text, "*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(wildcard_match(text + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(SmallValues, ParseUnsignedDecimal) {
    struct Case {
        const char* text;
        int expected;
    };
    // One character that is not a digit turns the whole result into 0, even after valid digits,
    // and so does a sign or a leading blank. A 0 therefore does not tell "0" from refused text.
    // 4294967297 is 2^32 + 1, which leaves 1.
    const Case cases[] = {
        {"12a", 0},        {"0042", 42}, {"", 0},
        {"-5", 0},         {"+5", 0},    {" 5", 0},
        {"7", 7},          {nullptr, 0}, {"2147483647", INT_MAX},
        {"4294967297", 1},  // wraps modulo 2^32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(parse_unsigned_decimal(c.text), c.expected);
    }
}

TEST(SmallValues, DegreesContainsAndBits) {
    EXPECT_DOUBLE_EQ(degrees_to_radians(180.0), 3.141592653589793);
    EXPECT_DOUBLE_EQ(degrees_to_radians(-90.0), -1.5707963267948966);

    const int values[] = {3, 5, 8};
    // The last argument is the number of elements searched: 8 sits at index 2, so it is found with
    // 3 and missed with 2.
    EXPECT_TRUE(contains_int(8, values, 3));
    EXPECT_FALSE(contains_int(8, values, 2));
    EXPECT_FALSE(contains_int(4, values, 3));
    EXPECT_FALSE(contains_int(3, nullptr, 3));

    // The low part comes first, so 0x34 and 0x12 give 0x1234.
    EXPECT_EQ(make_word(0x34, 0x12), 0x1234);
    EXPECT_EQ(make_long(0x5678, 0x1234), 0x12345678u);
    EXPECT_EQ(high_word(0x12345678u), 0x1234);
    EXPECT_EQ(low_word(0x12345678u), 0x5678);
    // The byte functions look at the low word only: the high byte of 0x12345678 is 0x56, not 0x12.
    EXPECT_EQ(high_byte(0x12345678u), 0x56);
    EXPECT_EQ(low_byte(0x12345678u), 0x78);
}

TEST(SmallValues, RectBasics) {
    // The arguments are edges, not a position and a size, so 11 and 22 are right and bottom.
    const RectF fromInts = make_rect(1, 2, 11, 22);
    expectRect(fromInts, 1, 2, 11, 22);
    const RectF fromFloats = make_rect(0.5f, 1.0f, 3.0f, 2.5f);
    EXPECT_FLOAT_EQ(rect_width(fromFloats), 2.5f);
    EXPECT_FLOAT_EQ(rect_height(fromFloats), 1.5f);
}

TEST(SmallValues, FitRectKeepAspect) {
    struct Case {
        RectF area;
        unsigned width;
        unsigned height;
        RectF picture;
        RectF bar1;
        RectF bar2;
    };
    // Only the ratio of width to height counts. For 4:3 in 1920x1080 the picture is 1080 * 4 / 3 =
    // 1440 wide, and the remaining 480 is split into two bars of 240. For 16:9 in 1440x1080 it is
    // 810 high, which leaves 135 above and below. An exact fit reports bars of zero height, not of
    // zero width.
    const Case cases[] = {
        // Pillar box: narrower picture, bars left and right.
        {{0, 0, 1920, 1080}, 4, 3, {240, 0, 1680, 1080}, {0, 0, 240, 1080}, {1680, 0, 1920, 1080}},
        // Letter box: wider picture, bars above and below.
        {{0, 0, 1440, 1080}, 16, 9, {0, 135, 1440, 945}, {0, 0, 1440, 135}, {0, 945, 1440, 1080}},
        // Exact fit: empty bars at the edges.
        {{0, 0, 1920, 1080}, 16, 9, {0, 0, 1920, 1080}, {0, 0, 1920, 0}, {0, 1080, 1920, 1080}},
        // Offset area; edges are truncated toward zero (100 -/+ 16.67 -> 83, 116).
        {{10, 0, 110, 200}, 3, 1, {10, 83, 110, 116}, {10, 0, 110, 83}, {10, 116, 110, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + ":" + std::to_string(c.height));
        // No expected bar has these values, so a bar that was never written is noticed.
        RectF bar1{-1, -1, -1, -1};
        RectF bar2{-1, -1, -1, -1};
        const RectF picture = fit_rect_keep_aspect(c.area, c.width, c.height, &bar1, &bar2);
        expectRect(picture, c.picture.left, c.picture.top, c.picture.right, c.picture.bottom);
        expectRect(bar1, c.bar1.left, c.bar1.top, c.bar1.right, c.bar1.bottom);
        expectRect(bar2, c.bar2.left, c.bar2.top, c.bar2.right, c.bar2.bottom);
    }
}

TEST(SmallValues, FitRectWithZeroSizeKeepsAreaAndBars) {
    const RectF area{0, 0, 640, 480};
    // With one side zero there is no ratio to fit, so the area comes back whole. The different
    // markers also reveal one bar being written into the other.
    for (const auto& size : {std::make_pair(0u, 9u), std::make_pair(16u, 0u)}) {
        RectF bar1{-1, -1, -1, -1};
        RectF bar2{-2, -2, -2, -2};
        const RectF picture = fit_rect_keep_aspect(area, size.first, size.second, &bar1, &bar2);
        expectRect(picture, 0, 0, 640, 480);
        expectRect(bar1, -1, -1, -1, -1);
        expectRect(bar2, -2, -2, -2, -2);
    }
    // The bars are optional.
    expectRect(fit_rect_keep_aspect(area, 1, 1, nullptr, nullptr), 80, 0, 560, 480);
}
