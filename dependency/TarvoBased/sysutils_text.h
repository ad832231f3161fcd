// Text conversions and encodings of the base library: code-page conversions
// between byte texts and wide texts, decimal and padded number texts,
// printf-style formatting, hexadecimal and base64 texts of byte blocks, GUID
// texts and local-time texts.
//
// Byte texts are UTF-8. Wide texts are std::wstring with one code point per
// wchar_t (32 bits here). The "ANSI" code page is the code set of the
// process's current LC_CTYPE locale; a UTF-8 code set, and the plain ASCII
// code set of an unconfigured ("C") locale, are treated as UTF-8, so on a
// usual system the ANSI conversions are the identity. Other code sets go
// through iconv.
//
// Conversions are strict: malformed input, or a character that the target
// code set lacks, makes the whole conversion fail; they never throw and
// answer null or an empty text instead. Every function is reentrant and may
// be called from any thread; none touches the thread's error object.
#pragma once

#include <cstdint>
#include <string>

namespace TarvoBased {

// ---- Code pages --------------------------------------------------------------

// The code page numbers the conversions understand: the locale's code set,
// UTF-8, and any other number n as iconv's "CP<n>" (for example 1252).
constexpr unsigned CODE_PAGE_ANSI = 0;
constexpr unsigned CODE_PAGE_UTF8 = 65001;

// A new zero-terminated buffer that the caller frees with delete[]; null when
// text is null or cannot be converted. The empty text gives a buffer holding
// only the terminator.
char* wide_to_multibyte(unsigned codePage, const wchar_t* text);
wchar_t* multibyte_to_wide(unsigned codePage, const char* text);

// UTF-8 to wide and back; an empty result when the text is null or cannot be
// converted.
std::wstring utf8_to_wstring(const char* text);
std::string wstring_to_utf8(const wchar_t* text);

// UTF-8 to the ANSI code page and back (through the wide form); "" when
// either step fails.
std::string utf8_to_ansi(const char* text);
std::string ansi_to_utf8(const char* text);

// ---- Numbers and formatting ---------------------------------------------------

// The decimal text of value, as an output stream writes it.
std::string int_to_string(int value);

// value written by an output stream with the minimum width and fill
// character, right-aligned; lower-case hexadecimal when hex is true (a
// negative value then shows its 32-bit two's complement), else decimal.
std::string int_to_padded_string(int value, int width, char fill, bool hex);

// The signed decimal integer at the start of text (leading white space
// skipped, as "%d" reads it); 0 when there is none. Values beyond the int
// range give INT_MAX or INT_MIN.
int string_to_int(const std::string& text);

// printf-style formatting into a byte text. "" when format is null, the
// arguments cannot be formatted, or the result with its terminator would
// need more than 1 MiB.
std::string format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Hexadecimal texts --------------------------------------------------------

// Each byte as two upper-case hexadecimal digits followed by separator (so the
// separator also follows the last byte); a null separator counts as "".
// Throws CBaseException ERR_BAD_POINTER "Bad pointer" when data is null.
std::string bytes_to_hex(const unsigned char* data, unsigned length, const char* separator);

// Lower-cases text in place, then decodes each pair of hexadecimal digits
// (first digit high) into one byte of bytes and returns the number of bytes.
// An empty text empties bytes and gives 0. A text of odd length, or one that
// holds any character that is not a hexadecimal digit, gives 0 and leaves
// bytes untouched.
int hex_to_bytes(std::string& text, std::string& bytes);

// 0-9 for '0'-'9', 10-15 for 'a'-'f', 255 for every other character
// (upper-case letters included).
unsigned char hex_digit_value(char digit);

// ---- Base64 (RFC 4648 alphabet, "=" fill) -------------------------------------

// The base64 text of length bytes, with "\r\n" after every 76 characters
// (checked after each full group of three bytes only). "" when data is null or
// length is not positive.
std::string base64_encode(const unsigned char* data, int length);

// The bytes of the first length characters of text. "\r" and "\n" between
// groups are skipped; a group is four characters, whose third or fourth may be
// "=" to end it early; characters outside the alphabet count as value 0.
// Nothing at or beyond text[length] is read: fewer than four characters left
// before length end the decoding there. *count (when count is not null) is
// set to the number of bytes produced.
std::string base64_decode(const char* text, int length, int* count);

// ---- Identifiers and times ------------------------------------------------------

// A new random (version 4) GUID in upper-case hexadecimal,
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", inside "{" and "}" when braces is
// true; "" when the system gives no random bytes.
std::string create_guid_string(bool braces);

// seconds since 1970 as local calendar time, "YYYY-MM-DD hh:mm:ss" (year
// unpadded). Throws CBaseException ERR_BAD_POINTER "Bad pointer" when the
// system cannot convert the time, ERR_UNEXPECTED "Get time failed" when the
// text comes out empty.
std::string format_local_time(std::int64_t seconds);

}  // namespace TarvoBased
