// Byte-string helpers and small values of the base library: case changes,
// searching, cutting, trimming, splitting and replacing, a wildcard match, a
// strict decimal parser, bit packing and a floating-point rectangle.
//
// Texts are byte strings (UTF-8). Only the ASCII letters count as letters, so
// a UTF-8 text passes unchanged wherever it holds no ASCII letter that an
// operation changes. Every function is reentrant and may be called from any
// thread; none records anything in the thread's error object. Only the memory
// exhaustion of the standard strings can throw.
#pragma once

#include <cstdint>
#include <string>

namespace TarvoBased {

// ---- Case and comparison ----------------------------------------------------

// A copy with a-z changed to A-Z (or A-Z to a-z); every other byte unchanged.
std::string to_upper_case(const std::string& text);
std::string to_lower_case(const std::string& text);

// The same change on a zero-terminated buffer in place; null is ignored.
void to_upper_in_place(char* text);
void to_lower_in_place(char* text);

// Case-insensitive comparison of two zero-terminated texts, letters compared
// in lower case: negative, 0 or positive as a sorts before, with or after b.
// The _n form looks at no more than n bytes. A null text sorts before any text.
int compare_no_case(const char* a, const char* b);
int compare_no_case_n(const char* a, const char* b, unsigned n);

// ---- Search (byte positions; -1 means not found) -----------------------------

// The first position at or after start where the whole pattern occurs; -1 when
// start is negative or not below the text's length, or the pattern is empty.
int find_string(const std::string& text, int start, const std::string& pattern);

// The last position at or before min(start, length - 1) where the whole
// pattern occurs; -1 for an empty text or pattern or a negative start.
int find_last_string(const std::string& text, int start, const std::string& pattern);

// ---- Cutting (a count of unsigned(-1) means up to the end) -------------------

// The first n bytes when n is below the length, otherwise the whole text.
std::string left_string(const std::string& text, unsigned n);
// The last n bytes when n is below the length, otherwise the whole text.
std::string right_string(const std::string& text, unsigned n);
// left_string of the text from pos with n; "" when pos is not below the length.
std::string mid_string(const std::string& text, unsigned pos, unsigned n);

// ---- Trimming (every byte of set is one to remove) ---------------------------

std::string trim_left_chars(const std::string& text, const std::string& set);
std::string trim_right_chars(const std::string& text, const std::string& set);
// trim_left_chars with the caller's set, then trim_right_chars with the fixed
// set " \r\n" whatever the caller's set holds (so trailing tabs stay).
std::string trim_string(const std::string& text, const std::string& set);

// ---- Splitting and replacing ------------------------------------------------

// When the first occurrence of separator lies above position 0, writes the
// text before it to *left and the text after it to *right (each when not null)
// and answers true. Otherwise answers false and writes nothing.
bool split_at_first(const std::string& text, const std::string& separator, std::string* left,
                    std::string* right);

// Every occurrence of from replaced by to, left to right; occurrences never
// overlap and inserted text is never searched again. An empty from gives a
// copy. replace_all_string is the same operation under a second name.
std::string replace_string(const std::string& text, const std::string& from, const std::string& to);
std::string replace_all_string(const std::string& text, const std::string& from,
                               const std::string& to);

// True when the whole text matches the whole pattern: "*" matches any run of
// bytes (none included), "?" exactly one byte, every other byte itself without
// regard to ASCII letter case.
bool wildcard_match(const std::string& text, const std::string& pattern);

// ---- Numbers ----------------------------------------------------------------

// The value of a text made of decimal digits only; 0 as soon as any other byte
// occurs (a sign included), for "" and for null. The value wraps modulo 2^32.
int parse_unsigned_decimal(const char* text);

double degrees_to_radians(double degrees);

// True when one of the first count values equals key; false for null values.
bool contains_int(int key, const int* values, unsigned count);

// Bit packing with the meaning of the Windows macros of the same names.
uint16_t make_word(uint8_t low, uint8_t high);
uint32_t make_long(uint16_t low, uint16_t high);
uint16_t high_word(uint32_t value);  // bits 16 to 31
uint8_t high_byte(uint32_t value);   // bits 8 to 15
uint16_t low_word(uint32_t value);   // bits 0 to 15
uint8_t low_byte(uint32_t value);    // bits 0 to 7

// ---- Rectangles -------------------------------------------------------------

struct RectF {
    float left;
    float top;
    float right;
    float bottom;
};

RectF make_rect(float left, float top, float right, float bottom);
RectF make_rect(int left, int top, int right, int bottom);
float rect_width(const RectF& rect);
float rect_height(const RectF& rect);

// Centres a picture of aspect width:height in area and returns its rectangle,
// its two moving edges truncated toward zero. bar1 and bar2 (each written when
// not null) receive the parts of the area left over: above and below the
// picture when it spans the full width, left and right of it otherwise. When
// width or height is 0 the area comes back unchanged and no bar is written.
RectF fit_rect_keep_aspect(const RectF& area, unsigned width, unsigned height, RectF* bar1,
                           RectF* bar2);

}  // namespace TarvoBased
