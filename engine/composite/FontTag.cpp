/*
 * Turns a watermark text, either plain or wrapped in one font tag, into a FontTag with text, face,
 * size, colour and style. ParseFontTag finds the end of the tag, has readAttributes split what
 * lies inside it, and passes the values it knows to the read functions, which write into the tag
 * or throw through badTag. Character references are decoded only after the markup has been cut
 * apart, so a decoded quote or angle bracket cannot be taken for markup.
 */
#include "FontTag.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecomposite {

namespace {

// Does not return; the read functions rely on the throw to keep a rejected value out of the tag.
void badTag(const std::string& reason) {
    throw enginecommon::EngineError(ERR_BAD_PARAM, "Bad text watermark: " + reason);
}

// Writes one to four bytes by the size of the code: 0x20AC takes the three-byte branch and becomes
// E2 82 AC. The code must be a valid code point, which numericReference checks beforehand.
void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point of a numeric reference body ("#65", "#x41"); 0 when it is
// none.
unsigned long numericReference(const std::string& body) {
    if (body.size() < 2 || body[0] != '#') {
        return 0;
    }
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    // Each digit is checked first because strtoul would also take signs and spaces, and would stop
    // quietly at a stray letter.
    for (char c : digits) {
        if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
                : !std::isdigit(static_cast<unsigned char>(c))) {
            return 0;
        }
    }
    const unsigned long code = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // Surrogates and values above 0x10FFFF have no UTF-8 form and count as no reference. "#0" also
    // gives 0, so it stays in the text as written.
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? code : 0;
}

// The tag's attributes in order: name=value pairs, values quoted with " or
// ' or bare, references decoded; a name without value has "".
std::map<std::string, std::string> readAttributes(const std::string& attributes) {
    std::map<std::string, std::string> found;
    size_t p = 0;
    const auto skipSpace = [&] {
        while (p < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[p]))) {
            ++p;
        }
    };
    for (;;) {
        skipSpace();
        if (p >= attributes.size()) {
            return found;
        }
        // Spaces around the equals sign are allowed, so size = "24" reads like size="24". A stray
        // "=" gives an empty name, but the sign is still consumed, so the loop moves on.
        const size_t nameStart = p;
        while (p < attributes.size() && attributes[p] != '=' &&
               !std::isspace(static_cast<unsigned char>(attributes[p]))) {
            ++p;
        }
        std::string name = attributes.substr(nameStart, p - nameStart);
        // Names are lowered so that SIZE and size are one attribute; values keep their case.
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        skipSpace();
        std::string value;
        if (p < attributes.size() && attributes[p] == '=') {
            ++p;
            skipSpace();
            if (p < attributes.size() && (attributes[p] == '"' || attributes[p] == '\'')) {
                const size_t end = attributes.find(attributes[p], p + 1);
                // A value without a closing quote runs to the end of the string. p then stands one
                // past the end, which is why the loop tests with >= before it reads on.
                const size_t stop = end == std::string::npos ? attributes.size() : end;
                value = attributes.substr(p + 1, stop - p - 1);
                p = stop + 1;
            } else {
                const size_t valueStart = p;
                while (p < attributes.size() &&
                       !std::isspace(static_cast<unsigned char>(attributes[p]))) {
                    ++p;
                }
                value = attributes.substr(valueStart, p - valueStart);
            }
        }
        // emplace keeps the first of several attributes with one name. The map sorts by name, so
        // the order in the tag is lost.
        found.emplace(name, DecodeHtmlText(value));
    }
}

// Relies on the caller having checked that two hexadecimal digits stand at this position.
int hexByte(const std::string& text, size_t at) {
    return static_cast<int>(std::strtoul(text.substr(at, 2).c_str(), nullptr, 16));
}

// Takes #AARRGGBB, or #RRGGBB as fully opaque. "#80FF0000" gives alpha 128, then at moves from 1
// to 3 and red reads 255, green and blue 0.
void readColor(const std::string& value, FontTag& tag) {
    const bool hex = value.size() > 1 && value[0] == '#' &&
                     value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex || (value.size() != 9 && value.size() != 7)) {
        badTag("the colour \"" + value + "\" is not #AARRGGBB");
    }
    size_t at = 1;
    tag.alpha = 255;
    if (value.size() == 9) {
        tag.alpha = static_cast<uint8_t>(hexByte(value, at));
        at += 2;
    }
    tag.red = static_cast<uint8_t>(hexByte(value, at));
    tag.green = static_cast<uint8_t>(hexByte(value, at + 2));
    tag.blue = static_cast<uint8_t>(hexByte(value, at + 4));
}

void readSize(const std::string& value, FontTag& tag) {
    char* end = nullptr;
    const long size = std::strtol(value.c_str(), &end, 10);
    // An empty value needs its own test because strtol ends at the terminator there too. "12px"
    // fails as the scan stops at "p"; a number too large for long is clamped by strtol and fails
    // the upper limit.
    if (value.empty() || *end != '\0' || size < 0 || size > 10000) {
        badTag("the size \"" + value + "\" is not a whole number of pixels");
    }
    tag.size = static_cast<int>(size);
}

// Words are separated by white space, add up and are case-sensitive: "bold italic" sets both
// flags. Trailing space yields an empty word, which is passed over.
void readStyle(const std::string& value, FontTag& tag) {
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) {
            ++at;
        }
        size_t end = at;
        while (end < value.size() && !std::isspace(static_cast<unsigned char>(value[end]))) {
            ++end;
        }
        const std::string word = value.substr(at, end - at);
        if (word == "italic") {
            tag.italic = true;
        } else if (word == "bold") {
            tag.bold = true;
        } else if (word == "underline") {
            tag.underline = true;
        } else if (word == "strikeline") {
            tag.strikeout = true;
        } else if (!word.empty()) {
            badTag("unknown style \"" + word + "\"");
        }
        at = end;
    }
}

}  // namespace

// Works in a single pass and does not read its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Anything that is not a known reference stays as it is.
std::string DecodeHtmlText(const std::string& text) {
    static const struct {
        const char* name;
        char value;
    } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t semicolon = text[at] == '&' ? text.find(';', at + 1) : std::string::npos;
        // A reference body may have at most 9 characters, enough for "#x10FFFF". A lone ampersand
        // with a far-off semicolon is thus plain text, and the digits cannot overflow strtoul.
        if (semicolon == std::string::npos || semicolon - at > 10) {
            out += text[at++];
            continue;
        }
        const std::string body = text.substr(at + 1, semicolon - at - 1);
        bool decoded = false;
        for (const auto& entity : named) {
            if (body == entity.name) {
                out += entity.value;
                decoded = true;
            }
        }
        if (!decoded) {
            if (const unsigned long code = numericReference(body)) {
                appendUtf8(out, code);
                decoded = true;
            }
        }
        if (decoded) {
            at = semicolon + 1;
        } else {
            // Only the ampersand is copied, so scanning resumes right behind it and can still find
            // a reference that starts before this semicolon.
            out += text[at++];
        }
    }
    return out;
}

FontTag ParseFontTag(const std::string& html) {
    FontTag tag;
    size_t open = 0;
    while (open < html.size() && std::isspace(static_cast<unsigned char>(html[open]))) {
        ++open;
    }
    // The character after "<font" must end the word, so "<fontx>" is plain text. The match is
    // case-sensitive.
    const bool isTag = html.compare(open, 5, "<font") == 0 &&
                       (open + 5 == html.size() || html[open + 5] == '>' ||
                        std::isspace(static_cast<unsigned char>(html[open + 5])));
    if (!isTag) {
        // Plain text keeps its leading space, since the skip above served only to find a tag.
        tag.text = DecodeHtmlText(html);
        return tag;
    }
    // Attribute values are quoted and may hold '>'; the tag ends at the
    // first '>' outside quotes.
    size_t p = open + 5;
    char quote = 0;
    while (p < html.size() && (quote != 0 || html[p] != '>')) {
        if (quote == 0 && (html[p] == '"' || html[p] == '\'')) {
            quote = html[p];
        } else if (quote != 0 && html[p] == quote) {
            quote = 0;
        }
        ++p;
    }
    if (p >= html.size()) {
        badTag("the font tag is not closed");
    }
    const std::map<std::string, std::string> attributes =
        readAttributes(html.substr(open + 5, p - open - 5));
    // Attributes with other names are ignored, whereas a bad value for size, color or fontstyle
    // throws.
    for (const auto& [name, value] : attributes) {
        if (name == "size") {
            readSize(value, tag);
        } else if (name == "color") {
            readColor(value, tag);
        } else if (name == "face") {
            tag.face = value;
        } else if (name == "fontstyle") {
            readStyle(value, tag);
        }
    }
    std::string body = html.substr(p + 1);
    // The last closing tag ends the text and whatever follows it is dropped; an earlier one stays
    // in the text. Without a closing tag, everything after the opening tag is text.
    const size_t close = body.rfind("</font>");
    if (close != std::string::npos) {
        body.erase(close);
    }
    tag.text = DecodeHtmlText(body);
    return tag;
}

}  // namespace enginecomposite
