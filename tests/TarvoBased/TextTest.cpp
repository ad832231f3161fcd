/*
 * Checks the helpers of sysutils_text.h that convert between UTF-8, wide text, code pages and the
 * locale's encoding, and those that format numbers, hexadecimal text, Base64, identifiers and
 * times. Failed conversions give an empty string or, from functions that return a buffer, null, so
 * only the latter tell failure from an empty text. The locale and the time zone belong to the
 * whole process; a guard object and a fixture put them back so that later tests are not affected.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "BaseException.h"
#include "sysutils_text.h"
#include "ThrowChecks.h"

using namespace TarvoBased;

namespace {

// Sets LC_CTYPE for one test and restores the previous one.
class CtypeLocale {
public:
    // With a null name setlocale only reports the current setting. The text it returns may be
    // overwritten by the next call, so it is copied.
    CtypeLocale() : saved_(std::setlocale(LC_CTYPE, nullptr)) {}
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    ~CtypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    // A refused name leaves the locale as it was, so several names can be tried in turn.
    bool use(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

private:
    std::string saved_;
};

// A byte block that ends exactly at an inaccessible page, so that any read
// past its end faults.
class FencedText {
public:
    // The first of two pages holds the text and the second is closed to access. With 4096-byte
    // pages, six bytes start at offset 4090, and reading a seventh hits the closed page. The text
    // must fit in one page and gets no terminator, so its length has to be passed along.
    explicit FencedText(const std::string& text) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<char*>(
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
        data_ = base_ + page_ - text.size();
        std::memcpy(data_, text.data(), text.size());
    }
    // Both pages go at once, so a pointer obtained from data() must not outlive this object.
    ~FencedText() { munmap(base_, 2 * page_); }
    const char* data() const { return data_; }

private:
    size_t page_ = 0;
    char* base_ = nullptr;
    char* data_ = nullptr;
};

// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX": upper-case hexadecimal digits, version 4
// and the RFC 4122 variant (Y one of 8, 9, A, B).
bool isVersion4Guid(const std::string& text) {
    // Checked first because the fixed indexes used below rely on it.
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at these indexes; 14 and 19 then start
        // the third and fourth group.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (dash ? c != '-' : !hexDigit) {
            return false;
        }
    }
    return text[14] == '4' && std::string("89AB").find(text[19]) != std::string::npos;
}

// Joining these with + keeps a following letter out of the escape: after \xA9 a directly written
// "a" would be read as one more hexadecimal digit.
const std::string kEAcute = "\xC3\xA9";            // U+00E9
const std::string kEuro = "\xE2\x82\xAC";          // U+20AC
const std::string kGrinning = "\xF0\x9F\x98\x80";  // U+1F600

}  // namespace

// ---- Code pages ------------------------------------------------------------------

TEST(TextConversion, Utf8AndWideRoundTrip) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {kEAcute, std::wstring(1, wchar_t(0xE9))},
        {"x" + kEuro, L"x" + std::wstring(1, wchar_t(0x20AC))},
        {kGrinning, std::wstring(1, wchar_t(0x1F600))},
    };
    // Each row is checked in both directions. The rows cover sequences of one to four bytes, each
    // of which becomes a single wchar_t, so the test needs a wchar_t wide enough for U+1F600, as
    // on Linux.
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_wstring(c.utf8.c_str()), c.wide) << c.utf8;
        EXPECT_EQ(wstring_to_utf8(c.wide.c_str()), c.utf8) << c.utf8;
    }
}

TEST(TextConversion, MalformedUtf8GivesEmptyOrNull) {
    // Conversion is all or nothing: the valid "ab" before the cut sequence is not returned.
    // Decoded without checks, the overlong form would give 0x2F, the surrogate 0xD800 and the last
    // four-byte sequence 0x110000.
    const char* cases[] = {
        "ab\xC3",            // cut sequence
        "\xC0\xAF",          // overlong "/"
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",              // never valid
        "\x80",              // stray continuation byte
    };
    for (const char* text : cases) {
        EXPECT_EQ(utf8_to_wstring(text), L"") << text;
        EXPECT_EQ(multibyte_to_wide(CODE_PAGE_UTF8, text), nullptr) << text;
        EXPECT_EQ(utf8_to_ansi(text), "") << text;
    }
}

TEST(TextConversion, InvalidWideCodePointsGiveEmptyOrNull) {
    const wchar_t surrogate[] = {wchar_t(0xD800), 0};
    const wchar_t beyond[] = {L'a', wchar_t(0x110000), 0};
    for (const wchar_t* text : {surrogate, beyond}) {
        EXPECT_EQ(wstring_to_utf8(text), "");
        EXPECT_EQ(wide_to_multibyte(CODE_PAGE_UTF8, text), nullptr);
    }
}

TEST(TextConversion, NullTextsGiveEmptyOrNull) {
    // Null counts as failed input and gives the same answers as malformed text.
    EXPECT_EQ(utf8_to_wstring(nullptr), L"");
    EXPECT_EQ(wstring_to_utf8(nullptr), "");
    EXPECT_EQ(utf8_to_ansi(nullptr), "");
    EXPECT_EQ(ansi_to_utf8(nullptr), "");
    EXPECT_EQ(wide_to_multibyte(CODE_PAGE_UTF8, nullptr), nullptr);
    EXPECT_EQ(multibyte_to_wide(CODE_PAGE_UTF8, nullptr), nullptr);
}

TEST(TextConversion, BufferFunctionsGiveTerminatedArrays) {
    // The caller owns the returned array, and unique_ptr<char[]> releases it with delete[].
    std::unique_ptr<char[]> bytes(wide_to_multibyte(CODE_PAGE_UTF8, L"a\u00E9"));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes.get(), ("a" + kEAcute).c_str());

    std::unique_ptr<wchar_t[]> wide(multibyte_to_wide(CODE_PAGE_UTF8, kGrinning.c_str()));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], wchar_t(0x1F600));
    EXPECT_EQ(wide[1], wchar_t(0));

    // Empty text still gives an allocated array that holds just the terminator; null is kept for
    // failure.
    std::unique_ptr<char[]> empty(wide_to_multibyte(CODE_PAGE_UTF8, L""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
}

TEST(TextConversion, NumberedCodePageGoesThroughIconv) {
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so the
    // result shows that the right table is used. A character without a place in the code page
    // makes the whole conversion fail and is not replaced by a substitute.
    std::unique_ptr<wchar_t[]> wide(multibyte_to_wide(1252, "\x80z"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide.get()), std::wstring(1, wchar_t(0x20AC)) + L"z");

    std::unique_ptr<char[]> bytes(wide_to_multibyte(1252, L"\u20ACz"));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes.get(), "\x80z");

    // U+4E2D has no place in code page 1252.
    EXPECT_EQ(wide_to_multibyte(1252, L"\u4E2D"), nullptr);
    // No such code set at all.
    EXPECT_EQ(multibyte_to_wide(4000000000u, "a"), nullptr);
}

TEST(TextConversion, AnsiIsIdentityInUtf8AndUnconfiguredLocales) {
    CtypeLocale locale;
    std::string text = "caf" + kEAcute + " " + kEuro;
    // The "C" locale promises no more than ASCII, yet UTF-8 text must pass through it unchanged.
    for (const char* name : {"C", "C.UTF-8"}) {
        ASSERT_TRUE(locale.use(name)) << name;
        EXPECT_EQ(utf8_to_ansi(text.c_str()), text) << name;
        EXPECT_EQ(ansi_to_utf8(text.c_str()), text) << name;
        // Passing through does not mean unchecked: malformed UTF-8 is still refused.
        EXPECT_EQ(ansi_to_utf8("\xFF"), "") << name;
    }
}

TEST(TextConversion, AnsiFollowsASingleByteLocale) {
    CtypeLocale locale;
    // scripts/install-deps.sh generates en_US.ISO-8859-1: without it the
    // case fails rather than passing unseen.
    ASSERT_TRUE(locale.use("en_US.ISO-8859-1") || locale.use("de_DE.ISO-8859-1") ||
                locale.use("fr_FR.ISO-8859-1"))
        << "no ISO-8859-1 locale installed (scripts/install-deps.sh makes one)";
    // In ISO-8859-1 "é" is the single byte E9, so five bytes become four. The euro sign does not
    // exist there, and its conversion gives an empty string.
    std::string utf8 = "caf" + kEAcute;
    EXPECT_EQ(utf8_to_ansi(utf8.c_str()), "caf\xE9");
    EXPECT_EQ(ansi_to_utf8("caf\xE9"), utf8);
    EXPECT_EQ(utf8_to_ansi(kEuro.c_str()), "");
}

// ---- Numbers and formatting ---------------------------------------------------------

TEST(NumberText, IntToString) {
    EXPECT_EQ(int_to_string(0), "0");
    EXPECT_EQ(int_to_string(-5), "-5");
    EXPECT_EQ(int_to_string(INT_MAX), "2147483647");
    // INT_MIN has no positive counterpart in int, so digits cannot be made by negating the value
    // first.
    EXPECT_EQ(int_to_string(INT_MIN), "-2147483648");
}

TEST(NumberText, IntToPaddedString) {
    // width is a minimum and never cuts: 1234 with width 2 stays whole. Hexadecimal output is
    // lower case and shows the bits as unsigned, so -1 gives eight f.
    struct Case {
        int value;
        int width;
        char fill;
        bool hex;
        const char* expected;
    } cases[] = {
        {5, 3, '0', false, "005"},     {255, 4, '0', true, "00ff"}, {255, 1, '0', true, "ff"},
        {1234, 2, '0', false, "1234"}, {7, 3, ' ', false, "  7"},   {-1, 0, '0', true, "ffffffff"},
        {0, 0, '0', false, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int_to_padded_string(c.value, c.width, c.fill, c.hex), c.expected)
            << c.value << " " << c.width;
    }
}

TEST(NumberText, StringToInt) {
    // Reading stops at the first character that does not fit and keeps the number so far; without
    // digits the result is 0. Values out of range stop at INT_MAX or INT_MIN and do not wrap.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42ab", 42},
        {"a1", 0},
        {"", 0},
        {"  -17", -17},
        {"+8", 8},
        {"-", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_to_int(c.text), c.expected) << c.text;
    }
}

TEST(FormatString, FormatsShortAndGrownTexts) {
    // Of the two dashes in a row, one comes from the format and the other is the sign of -3.
    EXPECT_EQ(format_string("%s-%d-%02X", "ab", -3, 10), "ab--3-0A");
    EXPECT_EQ(format_string("%s", ""), "");
    std::string long300(300, 'q');
    EXPECT_EQ(format_string("<%s>", long300.c_str()), "<" + long300 + ">");
    EXPECT_EQ(format_string(nullptr), "");
}

TEST(FormatString, EmptyBeyondOneMebibyte) {
    std::string fits(1048575, 'x');  // with its terminator exactly 1 MiB
    EXPECT_EQ(format_string("%s", fits.c_str()), fits);
    // One character more needs 1048577 bytes with the terminator. The result is then empty, not a
    // shortened text.
    std::string tooLong(1048576, 'x');
    EXPECT_EQ(format_string("%s", tooLong.c_str()), "");
}

// ---- Hexadecimal texts -----------------------------------------------------------------

TEST(HexText, BytesToHex) {
    const unsigned char bytes[] = {0x0A, 0xFF};
    // The separator follows each byte, the last one included. Null works like an empty separator,
    // but null data is an error and throws.
    EXPECT_EQ(bytes_to_hex(bytes, 2, "-"), "0A-FF-");
    EXPECT_EQ(bytes_to_hex(bytes, 2, ""), "0AFF");
    EXPECT_EQ(bytes_to_hex(bytes, 2, nullptr), "0AFF");
    EXPECT_EQ(bytes_to_hex(bytes, 0, "-"), "");
    expectThrowsCode([] { bytes_to_hex(nullptr, 2, "-"); }, ERR_BAD_POINTER, "Bad pointer");
}

TEST(HexText, HexToBytesLowerCasesAndDecodes) {
    std::string text = "0aFF";
    std::string bytes = "old";
    // The text argument is changed as well: it comes back in lower case. The result is the number
    // of bytes, which replace the old content and are not appended to it.
    EXPECT_EQ(hex_to_bytes(text, bytes), 2);
    EXPECT_EQ(text, "0aff");
    EXPECT_EQ(bytes, std::string("\x0A\xFF", 2));

    text = "00";
    EXPECT_EQ(hex_to_bytes(text, bytes), 1);
    // Built from a count because a zero byte would end a literal; the decoder has to keep it as
    // data.
    EXPECT_EQ(bytes, std::string(1, '\0'));

    text = "";
    // Empty text and refused text both return 0, but only empty text clears the output.
    EXPECT_EQ(hex_to_bytes(text, bytes), 0);
    EXPECT_EQ(bytes, "");
}

TEST(HexText, HexToBytesRefusesOddLengthAndNonDigits) {
    // Each text is copied into a std::string because the function changes it. "abc" fails by its
    // odd length, the others have an even length and fail by a character.
    for (std::string text : {"abc", "0G", "zz", "0a 1", "0x1f"}) {
        std::string bytes = "untouched";
        EXPECT_EQ(hex_to_bytes(text, bytes), 0) << text;
        EXPECT_EQ(bytes, "untouched") << text;
    }
    std::string upper = "0G";
    std::string bytes;
    hex_to_bytes(upper, bytes);
    // Lower-casing comes before the check for digits, so even a refused text comes back changed.
    EXPECT_EQ(upper, "0g");
}

TEST(HexText, HexDigitValue) {
    // Only lower-case letters are known here, which fits hex_to_bytes lower-casing its text first.
    // The answer 255 lies outside 0 to 15 and marks a character that is not a digit.
    struct Case {
        char digit;
        unsigned expected;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 255}, {'g', 255}, {' ', 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(hex_digit_value(c.digit), c.expected) << c.digit;
    }
}

// ---- Base64 --------------------------------------------------------------------------------

TEST(Base64, EncodesRfc4648Vectors) {
    // Three bytes become four characters, and "=" fills an incomplete group: one byte gives two of
    // them, two bytes give one. FB FF splits into the six-bit values 62, 63 and 60, which are "+",
    // "/" and "8", so this row covers both special characters.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                 {"\xFB\xFF", "+/8="}};
    for (const Case& c : cases) {
        auto data = reinterpret_cast<const unsigned char*>(c.plain);
        EXPECT_EQ(base64_encode(data, static_cast<int>(std::strlen(c.plain))), c.encoded);
    }
    const unsigned char one = 'x';
    EXPECT_EQ(base64_encode(&one, 0), "");
    EXPECT_EQ(base64_encode(nullptr, 3), "");
}

TEST(Base64, BreaksLinesAfterFullGroups) {
    std::string line;
    // 19 groups of three bytes are 57 bytes and fill a line of 76 characters.
    for (int i = 0; i < 19; ++i) {
        line += "YWFh";  // "aaa"
    }
    std::string a57(57, 'a'), a58(58, 'a'), a114(114, 'a');
    auto bytes = [](const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    // The break follows a full line at once, even when no data comes after it. A 58th byte starts
    // a new line that is not full and therefore gets no break.
    EXPECT_EQ(base64_encode(bytes(a57), 57), line + "\r\n");
    EXPECT_EQ(base64_encode(bytes(a58), 58), line + "\r\n" + "YQ==");
    EXPECT_EQ(base64_encode(bytes(a114), 114), line + "\r\n" + line + "\r\n");
}

TEST(Base64, DecodesGroupsPaddingAndLineBreaks) {
    struct Case {
        std::string encoded;
        std::string plain;
    } cases[] = {
        {"QUI=", "AB"},        {"Zg==", "f"},        {"Zm9v\r\nYmFy", "foobar"},
        {"\r\nZm9v\n", "foo"}, {"+/8=", "\xFB\xFF"}, {"", ""},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a count that was never written is noticed, also when the expected
        // count is 0.
        int count = -1;
        std::string plain =
            base64_decode(c.encoded.data(), static_cast<int>(c.encoded.size()), &count);
        EXPECT_EQ(plain, c.plain) << c.encoded;
        EXPECT_EQ(count, static_cast<int>(c.plain.size())) << c.encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    // 256 bytes give four full lines and a rest, so decoding also has to skip the encoder's own
    // line breaks. As 256 is 85 * 3 + 1, the text ends in padding too.
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<char>(i));
    }
    std::string text = base64_encode(reinterpret_cast<const unsigned char*>(all.data()), 256);
    int count = 0;
    EXPECT_EQ(base64_decode(text.data(), static_cast<int>(text.size()), &count), all);
    EXPECT_EQ(count, 256);
}

TEST(Base64, NeverReadsPastLength) {
    // A cut final group ends the data; the bytes after length are not reached.
    FencedText cut("Zm9vYm");
    // "Zm9v" gives "foo", and the two characters left do not make a group and are dropped.
    int count = -1;
    EXPECT_EQ(base64_decode(cut.data(), 6, &count), "foo");
    EXPECT_EQ(count, 3);

    // After skipping the line break the decoder has to check the length again: only "Y" is left,
    // and the byte after it lies in the closed page.
    FencedText brokenLine("Zm9v\r\nY");
    EXPECT_EQ(base64_decode(brokenLine.data(), 7, &count), "foo");
    EXPECT_EQ(count, 3);

    // length shorter than the text stops early, too.
    EXPECT_EQ(base64_decode("Zm9vYmFy", 4, &count), "foo");
    EXPECT_EQ(count, 3);
}

TEST(Base64, NullOrEmptyInputs) {
    int count = -1;
    EXPECT_EQ(base64_decode(nullptr, 4, &count), "");
    EXPECT_EQ(count, 0);
    // Set back so that the 0 from the call before cannot pass for a new one.
    count = -1;
    EXPECT_EQ(base64_decode("QUI=", -3, &count), "");
    EXPECT_EQ(count, 0);
    // The count may be left out.
    EXPECT_EQ(base64_decode("QUI=", 4, nullptr), "AB");
}

// ---- Identifiers and times -----------------------------------------------------------------

TEST(GuidText, FormatsWithAndWithoutBraces) {
    std::string plain = create_guid_string(false);
    std::string braced = create_guid_string(true);
    // These are ASSERTs because front, back and substr below need text of the right length.
    ASSERT_EQ(plain.size(), 36u);
    ASSERT_EQ(braced.size(), 38u);
    EXPECT_TRUE(isVersion4Guid(plain)) << plain;
    EXPECT_EQ(braced.front(), '{');
    EXPECT_EQ(braced.back(), '}');
    EXPECT_TRUE(isVersion4Guid(braced.substr(1, 36))) << braced;
    // Version 4 identifiers are made of random bits, so two calls giving the same one is
    // practically impossible.
    EXPECT_NE(plain, braced.substr(1, 36));
    EXPECT_NE(create_guid_string(false), create_guid_string(false));
}

namespace {
// Sets TZ for one test and restores the previous zone.
class TimeZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate this pointer. The flag keeps an
        // unset TZ apart from an empty one, which the restored environment must reproduce.
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        saved_ = old ? old : "";
    }
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps its own zone data, which this brings back in line with the restored
        // variable.
        tzset();
    }
    // Only the variable is changed and tzset is not called, so format_local_time has to notice the
    // new zone by itself.
    void use(const char* zone) { setenv("TZ", zone, 1); }

private:
    bool hadZone_ = false;
    std::string saved_;
};
}  // namespace

TEST_F(TimeZone, FormatLocalTimeFollowsTheZone) {
    use("UTC0");
    EXPECT_EQ(format_local_time(0), "1970-01-01 00:00:00");
    EXPECT_EQ(format_local_time(1700000000), "2023-11-14 22:13:20");
    // -1 is an ordinary time, one second before the epoch, and not an error mark.
    EXPECT_EQ(format_local_time(-1), "1969-12-31 23:59:59");
    // In a POSIX zone text the number is what must be added to local time to get UTC, so east is
    // negative. 22:13:20 becomes 00:13:20 on the next day.
    use("XYZ-2");  // two hours east of UTC
    EXPECT_EQ(format_local_time(0), "1970-01-01 02:00:00");
    EXPECT_EQ(format_local_time(1700000000), "2023-11-15 00:13:20");
}

TEST_F(TimeZone, FormatLocalTimeRefusesUnconvertibleTimes) {
    use("UTC0");
    // The year of this time does not fit into the int of struct tm, so it cannot be converted, and
    // the call must throw instead of returning text.
    expectThrowsCode([] { format_local_time(INT64_MAX); }, ERR_BAD_POINTER, "Bad pointer");
}
