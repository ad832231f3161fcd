/*
 * Checks whether text is well-formed UTF-8 and converts bytes to hexadecimal digits and back. The
 * functions share no state: a caller can test a string with isValidUtf8, store it through
 * hexFromBytes if it fails, and recover it with bytesFromHex.
 */
#include "TextEncoding.h"

#include <utility>

namespace enginetimeline {

bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int follow = 0;
        unsigned long code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3;
            code = lead & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) cannot lead a sequence, nor can 0xF8 and above.
            return false;
        }
        // i + follow is the index of the sequence's last byte: with 2 bytes left of a 3-byte
        // sequence at i = 0, 2 >= 2 refuses it.
        if (i + static_cast<size_t>(follow) >= text.size()) {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80) {
                return false;
            }
            // Each byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 0x29 gives 0xE9.
            code = (code << 6) | (byte & 0x3F);
        }
        static const unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by follow and holds the smallest code that needs that length. C0 80
        // decodes to 0, below 0x80, so it is refused as overlong.
        if (code < kSmallest[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

std::string hexFromBytes(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside digits.
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

bool bytesFromHex(const std::string& hex, std::string* bytes) {
    // An empty string passes and yields no bytes.
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    // Decoding into a local string leaves *bytes unchanged when a later digit is bad.
    std::string result;
    result.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // "E9" gives 14 * 16 + 9 = 233.
        result += static_cast<char>(high * 16 + low);
    }
    *bytes = std::move(result);
    return true;
}

}  // namespace enginetimeline
