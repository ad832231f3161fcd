// Numbers as text in files and filter descriptions, the same whatever the
// process locale is (the program sets the user's locale, which may write
// "29,97"). Doubles are written in their shortest form that reads back to
// the same bits. Thread-safe, never throws (except std::bad_alloc).
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace enginecommon {

template <class T>
std::string NumberText(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The number that is the whole of text (no spaces, no sign "+"); false for
// anything else.
template <class T>
bool ParseNumber(std::string_view text, T* out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *out);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

}  // namespace enginecommon
