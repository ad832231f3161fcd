/*
 * Builds texts in which one multibyte character lies around a byte limit, and judges how some
 * other code cut them. placementsAround gives the start positions, textWith writes a character at
 * one of them into filler, and cutProblem compares the resulting cut with the whole text. valid
 * and cutProblem both step by widthOf, which reads a character's length from its first byte.
 */
#include "Utf8Cuts.h"

namespace Utf8Cuts {

namespace {

// The bytes of the character its lead byte starts; 0 for a byte no
// character starts with.
std::size_t widthOf(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only start overlong forms,
    // so none of them counts as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// "é", "€", "😀".
const char* characterOf(int width) {
    switch (width) {
        case 2:
            return "\xC3\xA9";
        case 3:
            return "\xE2\x82\xAC";
        default:
            return "\xF0\x9F\x98\x80";
    }
}

}  // namespace

// limit must be at least 4, or the unsigned subtraction wraps. With limit 10, the 3-byte character
// starts at 7, 9, 8 and 10.
std::vector<Placement> placementsAround(std::size_t limit) {
    std::vector<Placement> placements;
    for (int width = 2; width <= 4; ++width) {
        const std::string name = std::to_string(width) + "-byte character ";
        placements.push_back({width, limit - width, name + "ending at the limit"});
        for (int inside = 1; inside < width; ++inside) {
            placements.push_back({width, limit - inside,
                                  name + "with " + std::to_string(inside) +
                                      " byte(s) before the limit"});
        }
        placements.push_back({width, limit, name + "starting after the limit"});
    }
    return placements;
}

// The result keeps its length only if start + width is at most length; a start beyond length makes
// replace throw.
std::string textWith(const Placement& placement, std::size_t length, char filler) {
    std::string text(length, filler);
    return text.replace(placement.start, placement.width, characterOf(placement.width));
}

bool valid(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t width = widthOf(static_cast<unsigned char>(text[i]));
        // Checked before the inner bytes are read, so a character cut off at the end never leads
        // to a read past the text.
        if (width == 0 || i + width > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < width; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += width;
    }
    return true;
}

std::string cutProblem(const std::string& whole, const std::string& cut, std::size_t limit) {
    if (!valid(cut)) {
        return "the cut ends inside a character (" + std::to_string(cut.size()) + " bytes)";
    }
    if (cut.size() > limit) {
        return "the cut takes " + std::to_string(cut.size()) + " bytes, more than " +
               std::to_string(limit);
    }
    if (whole.compare(0, cut.size(), cut) != 0) {
        return "the cut is no beginning of the text";
    }
    // With limit 10, a cut at 7 before a 3-byte character is too short (7 + 3 = 10 fits), while a
    // cut at 8 is right (11 does not).
    if (cut.size() < whole.size() &&
        cut.size() + widthOf(static_cast<unsigned char>(whole[cut.size()])) <= limit) {
        return "the cut stops at " + std::to_string(cut.size()) +
               " bytes though the next character fits in " + std::to_string(limit);
    }
    return "";
}

}  // namespace Utf8Cuts
