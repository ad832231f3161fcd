#include "sysutils_string.h"

#include <cmath>

namespace TarvoBased {

namespace {

// Locale-independent on purpose: the texts are UTF-8, and a locale's idea of
// letters must not touch the bytes of multibyte characters.
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesAt(const std::string& text, std::string::size_type pos, const std::string& pattern) {
    return pos + pattern.size() <= text.size() && text.compare(pos, pattern.size(), pattern) == 0;
}

}  // namespace

std::string to_upper_case(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        c = asciiUpper(c);
    }
    return result;
}

std::string to_lower_case(const std::string& text) {
    std::string result(text);
    for (char& c : result) {
        c = asciiLower(c);
    }
    return result;
}

void to_upper_in_place(char* text) {
    for (; text && *text; ++text) {
        *text = asciiUpper(*text);
    }
}

void to_lower_in_place(char* text) {
    for (; text && *text; ++text) {
        *text = asciiLower(*text);
    }
}

int compare_no_case_n(const char* a, const char* b, unsigned n) {
    if (!a || !b) {
        return (a ? 1 : 0) - (b ? 1 : 0);
    }
    for (unsigned i = 0; i < n; ++i) {
        const int ca = static_cast<unsigned char>(asciiLower(a[i]));
        const int cb = static_cast<unsigned char>(asciiLower(b[i]));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

int compare_no_case(const char* a, const char* b) {
    return compare_no_case_n(a, b, ~0u);
}

int find_string(const std::string& text, int start, const std::string& pattern) {
    if (start < 0 || static_cast<std::string::size_type>(start) >= text.size() || pattern.empty()) {
        return -1;
    }
    const std::string::size_type pos =
        text.find(pattern, static_cast<std::string::size_type>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int find_last_string(const std::string& text, int start, const std::string& pattern) {
    if (text.empty() || pattern.empty() || start < 0) {
        return -1;
    }
    std::string::size_type pos = static_cast<std::string::size_type>(start);
    if (pos > text.size() - 1) {
        pos = text.size() - 1;
    }
    for (;; --pos) {
        if (matchesAt(text, pos, pattern)) {
            return static_cast<int>(pos);
        }
        if (pos == 0) {
            return -1;
        }
    }
}

std::string left_string(const std::string& text, unsigned n) {
    return n < text.size() ? text.substr(0, n) : text;
}

std::string right_string(const std::string& text, unsigned n) {
    return n < text.size() ? text.substr(text.size() - n) : text;
}

std::string mid_string(const std::string& text, unsigned pos, unsigned n) {
    return pos < text.size() ? left_string(text.substr(pos), n) : std::string();
}

std::string trim_left_chars(const std::string& text, const std::string& set) {
    const std::string::size_type first = text.find_first_not_of(set);
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trim_right_chars(const std::string& text, const std::string& set) {
    const std::string::size_type last = text.find_last_not_of(set);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trim_string(const std::string& text, const std::string& set) {
    return trim_right_chars(trim_left_chars(text, set), " \r\n");
}

bool split_at_first(const std::string& text, const std::string& separator, std::string* left,
                    std::string* right) {
    const std::string::size_type pos = text.find(separator);
    if (pos == std::string::npos || pos == 0) {
        return false;
    }
    // Copy first: an output may alias the input.
    std::string before = text.substr(0, pos);
    std::string after = text.substr(pos + separator.size());
    if (left) {
        left->swap(before);
    }
    if (right) {
        right->swap(after);
    }
    return true;
}

std::string replace_string(const std::string& text, const std::string& from,
                           const std::string& to) {
    if (from.empty()) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    std::string::size_type done = 0;
    for (std::string::size_type pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, done)) {
        result.append(text, done, pos - done);
        result += to;
        done = pos + from.size();
    }
    result.append(text, done, std::string::npos);
    return result;
}

std::string replace_all_string(const std::string& text, const std::string& from,
                               const std::string& to) {
    return replace_string(text, from, to);
}

bool wildcard_match(const std::string& text, const std::string& pattern) {
    // Backtracking to the last "*" only: it accepts exactly what trying every
    // split of every "*" accepts, without the exponential cost of doing so.
    std::string::size_type t = 0;
    std::string::size_type p = 0;
    std::string::size_type starP = std::string::npos;
    std::string::size_type starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || asciiUpper(pattern[p]) == asciiUpper(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

int parse_unsigned_decimal(const char* text) {
    if (!text) {
        return 0;
    }
    uint32_t value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return 0;
        }
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    }
    return static_cast<int>(value);
}

double degrees_to_radians(double degrees) {
    return degrees * 0.017453292519943295;
}

bool contains_int(int key, const int* values, unsigned count) {
    if (!values) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (values[i] == key) {
            return true;
        }
    }
    return false;
}

uint16_t make_word(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>(low | (static_cast<uint16_t>(high) << 8));
}

uint32_t make_long(uint16_t low, uint16_t high) {
    return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
}

uint16_t high_word(uint32_t value) {
    return static_cast<uint16_t>(value >> 16);
}
uint8_t high_byte(uint32_t value) {
    return static_cast<uint8_t>((value >> 8) & 0xFF);
}
uint16_t low_word(uint32_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}
uint8_t low_byte(uint32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

RectF make_rect(float left, float top, float right, float bottom) {
    return RectF{left, top, right, bottom};
}

RectF make_rect(int left, int top, int right, int bottom) {
    return RectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                 static_cast<float>(bottom)};
}

float rect_width(const RectF& rect) {
    return rect.right - rect.left;
}
float rect_height(const RectF& rect) {
    return rect.bottom - rect.top;
}

RectF fit_rect_keep_aspect(const RectF& area, unsigned width, unsigned height, RectF* bar1,
                           RectF* bar2) {
    if (width == 0 || height == 0) {
        return area;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float centreX = area.left + rect_width(area) * 0.5f;
    const float centreY = area.top + rect_height(area) * 0.5f;
    const float neededHeight = rect_width(area) * h / w;

    RectF picture;
    RectF first;
    RectF second;
    if (neededHeight <= rect_height(area)) {
        const float top = std::trunc(centreY - neededHeight * 0.5f);
        const float bottom = std::trunc(centreY + neededHeight * 0.5f);
        picture = RectF{area.left, top, area.right, bottom};
        first = RectF{area.left, area.top, area.right, top};
        second = RectF{area.left, bottom, area.right, area.bottom};
    } else {
        const float neededWidth = rect_height(area) * w / h;
        const float left = std::trunc(centreX - neededWidth * 0.5f);
        const float right = std::trunc(centreX + neededWidth * 0.5f);
        picture = RectF{left, area.top, right, area.bottom};
        first = RectF{area.left, area.top, left, area.bottom};
        second = RectF{right, area.top, area.right, area.bottom};
    }
    if (bar1) {
        *bar1 = first;
    }
    if (bar2) {
        *bar2 = second;
    }
    return picture;
}

}  // namespace TarvoBased
