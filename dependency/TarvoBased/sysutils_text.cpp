/*
 * Converts text between wide characters, UTF-8 and other code pages, and between values and their
 * printed forms: numbers, hex, Base64, GUIDs and local times. Code page conversions go through
 * toWide and fromWide, which ask codeSetOf for a code set and then use either the local UTF-8
 * codec or iconv; going from one byte encoding to another passes through wide text. Conversion
 * failures come back as null or an empty string, while bytes_to_hex and format_local_time report
 * bad input through TARVO_THROW. The conversions keep no state between calls, though the ANSI code
 * page follows the process locale and local times follow the time zone setting.
 */
#include "sysutils_text.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/random.h>

#include "BaseException.h"

namespace TarvoBased {

namespace {

// ---- UTF-8 codec ---------------------------------------------------------------
// Our own rather than iconv's, so that it works in any locale and rejects
// overlong forms, surrogates and code points beyond U+10FFFF alike.

bool decodeUtf8(const char* text, std::wstring& out) {
    // Unsigned bytes keep values from 0x80 up positive, which the lead-byte masks and shifts rely
    // on.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned lead = *p++;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            continue;
        }
        int extra;
        unsigned codePoint;
        // The lowest code point that needs this sequence length. The bytes C0 80 decode to 0,
        // which is below 0x80, so that overlong form is refused.
        unsigned smallest;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        for (int i = 0; i < extra; ++i) {
            // The terminator fails this test, so a cut sequence stops here.
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC starts with 0x02, becomes 0x82 and
            // ends as 0x20AC.
            codePoint = (codePoint << 6) | (*p++ & 0x3F);
        }
        if (codePoint < smallest || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        // Stores one wchar_t per code point with no surrogate pairs, which relies on the 32-bit
        // wchar_t of this platform.
        out.push_back(static_cast<wchar_t>(codePoint));
    }
    return true;
}

bool encodeUtf8(const wchar_t* text, std::string& out) {
    for (const wchar_t* p = text; *p; ++p) {
        // The unsigned cast turns a negative wchar_t into a huge value, so the single upper bound
        // below refuses it as well.
        std::uint32_t c = static_cast<std::uint32_t>(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // The reverse of the decoder: 0x20AC gives E2 from its top four bits, then 82 and AC
            // from the two six-bit groups below.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// ---- iconv for every other code set ------------------------------------------------

struct IconvCloser {
    // Lets unique_ptr close the descriptor on each return path; it works on void* because iconv_t
    // is a pointer type here.
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

bool iconvConvert(const char* to, const char* from, const char* in, size_t inBytes,
                  std::string& out) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1 and not null, so this test has to come before the holder
    // takes the value, or the holder would close an invalid descriptor.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    IconvHandle holder(cd);
    char* inPtr = const_cast<char*>(in);
    // A first guess at the output size, 56 bytes for 10 bytes of input; the loop doubles it
    // whenever iconv runs out of room.
    std::string buffer(inBytes * 4 + 16, '\0');
    size_t used = 0;
    bool flushing = false;
    for (;;) {
        // Taken afresh on each round, because the resize below may move the buffer.
        char* outPtr = &buffer[used];
        size_t outLeft = buffer.size() - used;
        // The final call with no input writes any shift sequence the target needs.
        size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                             : iconv(cd, &inPtr, &inBytes, &outPtr, &outLeft);
        // Updated even when iconv fails with E2BIG: the output written so far is kept, and inPtr
        // and inBytes have moved on, so the next round continues where this one stopped.
        used = buffer.size() - outLeft;
        // Results other than -1 count irreversible conversions and are accepted as success. The
        // first success means that all input is consumed and switches to the flush; the second
        // ends the loop.
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = true;
            continue;
        }
        if (errno != E2BIG) {
            return false;  // EILSEQ or EINVAL: malformed or unmappable input.
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(used);
    out.swap(buffer);
    return true;
}

// The iconv name of a code page; empty when it means UTF-8.
std::string codeSetOf(unsigned codePage) {
    if (codePage == CODE_PAGE_UTF8) {
        return std::string();
    }
    if (codePage != CODE_PAGE_ANSI) {
        // Builds names such as CP1252 from 1252; a number iconv does not know makes iconv_open
        // fail later, and with it the conversion.
        return "CP" + std::to_string(codePage);
    }
    // Reflects the locale set by setlocale; a program that never calls it runs in the "C" locale,
    // which glibc reports as ANSI_X3.4-1968.
    const char* codeSet = nl_langinfo(CODESET);
    // An unconfigured locale reports plain ASCII; its texts (file names above
    // all) are UTF-8 on this system, and UTF-8 is a superset of ASCII anyway.
    static const char* const kUtf8Like[] = {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"};
    if (!codeSet || !*codeSet) {
        return std::string();
    }
    for (const char* name : kUtf8Like) {
        if (strcasecmp(codeSet, name) == 0) {
            return std::string();
        }
    }
    return codeSet;
}

// On failure out may already hold the part converted so far, so callers must drop it when this
// returns false.
bool toWide(unsigned codePage, const char* text, std::wstring& out) {
    std::string codeSet = codeSetOf(codePage);
    if (codeSet.empty()) {
        return decodeUtf8(text, out);
    }
    std::string bytes;
    if (!iconvConvert("WCHAR_T", codeSet.c_str(), text, std::strlen(text), bytes)) {
        return false;
    }
    // iconv wrote raw wchar_t values into the byte string, so the byte count is divided by the
    // size of one character.
    out.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // iconv passes a zero character through; ours ends at the first one.
    return out.find(L'\0') == std::wstring::npos;
}

bool fromWide(unsigned codePage, const wchar_t* text, std::string& out) {
    std::string codeSet = codeSetOf(codePage);
    if (codeSet.empty()) {
        return encodeUtf8(text, out);
    }
    // The length leaves out the terminator, so none is converted; the std::string supplies its
    // own.
    return iconvConvert(codeSet.c_str(), "WCHAR_T", reinterpret_cast<const char*>(text),
                        std::wcslen(text) * sizeof(wchar_t), out);
}

template <class Char>
Char* newTerminatedCopy(const std::basic_string<Char>& text) {
    // Allocated with new[], so whoever receives the buffer must release it with delete[].
    Char* buffer = new Char[text.size() + 1];
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = Char();
    return buffer;
}

// The largest formatted text, terminator included.
constexpr size_t kFormatLimit = 1048576;

// A character's position is its six-bit value: A is 0, a is 26, 0 is 52 and / is 63.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kBase64LineLength = 76;

unsigned base64Value(char c) {
    // strchr also finds the terminator, which would give 64, so a zero character is handled first.
    // Characters outside the alphabet, '=' included, yield 0, the same as 'A'.
    const char* found = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    return found ? static_cast<unsigned>(found - kBase64Alphabet) : 0;
}

}  // namespace

// ---- Code pages ------------------------------------------------------------------

char* wide_to_multibyte(unsigned codePage, const wchar_t* text) {
    std::string out;
    // Null stands for null input or failed conversion; an empty text succeeds and yields an
    // allocated empty string.
    if (!text || !fromWide(codePage, text, out)) {
        return nullptr;
    }
    return newTerminatedCopy(out);
}

wchar_t* multibyte_to_wide(unsigned codePage, const char* text) {
    std::wstring out;
    if (!text || !toWide(codePage, text, out)) {
        return nullptr;
    }
    return newTerminatedCopy(out);
}

std::wstring utf8_to_wstring(const char* text) {
    std::wstring out;
    // Returning a fresh empty string discards any partial output. Callers cannot tell a failure
    // from an empty input here, nor in the three functions that follow.
    if (!text || !toWide(CODE_PAGE_UTF8, text, out)) {
        return std::wstring();
    }
    return out;
}

std::string wstring_to_utf8(const wchar_t* text) {
    std::string out;
    if (!text || !fromWide(CODE_PAGE_UTF8, text, out)) {
        return std::string();
    }
    return out;
}

std::string utf8_to_ansi(const char* text) {
    std::wstring wide;
    std::string out;
    // Both steps must succeed; a character that is valid in UTF-8 but has no place in the ANSI
    // code set can fail in the second one.
    if (!text || !toWide(CODE_PAGE_UTF8, text, wide) ||
        !fromWide(CODE_PAGE_ANSI, wide.c_str(), out)) {
        return std::string();
    }
    return out;
}

std::string ansi_to_utf8(const char* text) {
    std::wstring wide;
    std::string out;
    if (!text || !toWide(CODE_PAGE_ANSI, text, wide) ||
        !fromWide(CODE_PAGE_UTF8, wide.c_str(), out)) {
        return std::string();
    }
    return out;
}

// ---- Numbers and formatting ---------------------------------------------------------

std::string int_to_string(int value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string int_to_padded_string(int value, int width, char fill, bool hex) {
    std::ostringstream stream;
    // The width is a minimum and never cuts digits: 255 with width 4, fill '0' and hex gives
    // "00ff". Hex output shows a negative value as its unsigned bit pattern, so -1 becomes
    // "ffffffff".
    stream << std::setw(width) << std::setfill(fill);
    if (hex) {
        stream << std::hex;
    }
    stream << value;
    return stream.str();
}

int string_to_int(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, 10);
    // No digits were found, so the result is 0. Trailing text is ignored otherwise: "12abc" gives
    // 12.
    if (end == start) {
        return 0;
    }
    // long is wider than int on 64-bit Linux, and strtol itself saturates at the limits of long,
    // so "3000000000" ends up as INT_MAX instead of wrapping.
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string format_string(const char* format, ...) {
    if (!format) {
        return std::string();
    }
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy, made beforehand.
    va_copy(again, args);
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    // vsnprintf returns the full length without the terminator, even if it had to cut the text. A
    // result of 255 fits the 256-byte buffer; 256 does not and takes the second pass.
    if (needed >= 0 && static_cast<size_t>(needed) < sizeof small) {
        result.assign(small, static_cast<size_t>(needed));
    } else if (needed >= 0 && static_cast<size_t>(needed) + 1 <= kFormatLimit) {
        result.resize(static_cast<size_t>(needed));
        // The size passed includes the terminator, which lands on the string's own terminating
        // slot. A text above kFormatLimit, or a formatting error, skips both branches and leaves
        // the result empty.
        std::vsnprintf(&result[0], result.size() + 1, format, again);
    }
    va_end(again);
    return result;
}

// ---- Hexadecimal texts -----------------------------------------------------------------

std::string bytes_to_hex(const unsigned char* data, unsigned length, const char* separator) {
    // Checked before length is looked at, so a null pointer is refused even for zero bytes.
    if (!data) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    if (!separator) {
        separator = "";
    }
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * (2 + std::strlen(separator)));
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
        // The separator follows every byte, the last one too: 0A FF with a space gives "0A FF "
        // with a trailing space.
        out.append(separator);
    }
    return out;
}

unsigned char hex_digit_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<unsigned char>(digit - '0');
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<unsigned char>(digit - 'a' + 10);
    }
    // Uppercase digits land here as well, so callers have to lower the text first, as hex_to_bytes
    // does. 255 cannot clash with a digit value, as those end at 15.
    return 255;
}

int hex_to_bytes(std::string& text, std::string& bytes) {
    // Lowers the caller's string in place, and it stays changed even when the text is refused
    // below.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (text.size() % 2 != 0) {
        return 0;
    }
    // All digits are checked before bytes is touched, so a refused text leaves the old content of
    // bytes alone. A return of 0 means either a refusal or an empty text, and the latter clears
    // bytes.
    for (char c : text) {
        if (hex_digit_value(c) == 255) {
            return 0;
        }
    }
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned high = hex_digit_value(text[2 * i]);
        unsigned low = hex_digit_value(text[2 * i + 1]);
        // "4f" gives 4 * 16 + 15 = 79.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return static_cast<int>(bytes.size());
}

// ---- Base64 ------------------------------------------------------------------------------

std::string base64_encode(const unsigned char* data, int length) {
    std::string out;
    if (!data || length <= 0) {
        return out;
    }
    int lineChars = 0;
    int i = 0;
    for (; length - i >= 3; i += 3) {
        // Three bytes form a 24-bit group that is cut into four six-bit indexes: 4D 61 6E gives
        // 19, 22, 5 and 46, which is "TWFu".
        unsigned group = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
        out.push_back(kBase64Alphabet[group & 0x3F]);
        lineChars += 4;
        // A line is full after 19 groups, or 57 input bytes. The break is added at once, so input
        // of exactly 57 bytes also ends with CR LF.
        if (lineChars >= kBase64LineLength) {
            out.append("\r\n");
            lineChars = 0;
        }
    }
    int rest = length - i;
    // One byte left over fills two characters and the padding completes the group: 4D gives
    // "TQ==".
    if (rest == 1) {
        unsigned group = data[i] << 16;
        out.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        out.append("==");
    } else if (rest == 2) {
        // Two bytes left over fill three characters: 4D 61 gives "TWE=".
        unsigned group = (data[i] << 16) | (data[i + 1] << 8);
        out.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        out.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
        out.push_back('=');
    }
    return out;
}

std::string base64_decode(const char* text, int length, int* count) {
    if (count) {
        *count = 0;
    }
    std::string out;
    if (!text) {
        return out;
    }
    int pos = 0;
    while (pos < length) {
        // Line breaks are skipped between groups only, which suits base64_encode, whose
        // 76-character lines hold whole groups.
        if (text[pos] == '\r' || text[pos] == '\n') {
            ++pos;
            continue;
        }
        if (length - pos < 4) {
            break;  // A cut final group ends the data rather than reading past it.
        }
        const char* group = text + pos;
        pos += 4;
        unsigned v0 = base64Value(group[0]);
        unsigned v1 = base64Value(group[1]);
        // Joins six bits of v0 with the top two of v1: "TQ==" has 19 and 16, so 76 | 1 gives 77,
        // which is 4D.
        out.push_back(static_cast<char>((v0 << 2) | (v1 >> 4)));
        // Padding ends this group but not the input, so decoding carries on with whatever follows.
        if (group[2] == '=') {
            continue;
        }
        unsigned v2 = base64Value(group[2]);
        out.push_back(static_cast<char>(((v1 & 0x0F) << 4) | (v2 >> 2)));
        if (group[3] == '=') {
            continue;
        }
        unsigned v3 = base64Value(group[3]);
        out.push_back(static_cast<char>(((v2 & 0x03) << 6) | v3));
    }
    if (count) {
        *count = static_cast<int>(out.size());
    }
    return out;
}

// ---- Identifiers and times ------------------------------------------------------------------

std::string create_guid_string(bool braces) {
    unsigned char b[16];
    // A failed or short read gives an empty string instead of an identifier built from partly
    // filled bytes.
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        return std::string();
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    unsigned long data1 =
        (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    unsigned data2 = (b[4] << 8) | b[5];
    unsigned data3 = (b[6] << 8) | b[7];
    // The longest form has 32 digits, 4 hyphens and 2 braces, 38 characters, so the terminator
    // fits.
    char text[40];
    std::snprintf(text, sizeof text,
                  braces ? "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}"
                         : "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  data1, data2, data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string format_local_time(std::int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r alone keeps the zone it first read; follow later TZ changes.
    tzset();
    // Comparing the cast value with the original catches a time that does not fit time_t;
    // localtime_r returns null when the year cannot be represented.
    if (static_cast<std::int64_t>(time) != seconds || !localtime_r(&time, &local)) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 70 and 0 print as 1970-01. Widening to long
    // long before the addition keeps a very large year from overflowing int.
    int written = std::snprintf(text, sizeof text, "%lld-%02d-%02d %02d:%02d:%02d",
                                static_cast<long long>(local.tm_year) + 1900, local.tm_mon + 1,
                                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (written <= 0) {
        TARVO_THROW(ERR_UNEXPECTED, "Get time failed");
    }
    return text;
}

}  // namespace TarvoBased
