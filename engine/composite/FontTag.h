// The HTML font tag of a text watermark, as the editor and the conversion
// write it:
//   <font size="N" color="#AARRGGBB" face="F" fontstyle="S">text</font>
// size in pixels of the picture the text is drawn on; colour with alpha
// first (#RRGGBB counts as opaque); the style S made of the words
// "italic", "bold", "underline" and "strikeline" in any order. Attribute
// values and the text may carry the character references &lt; &gt; &amp;
// &quot; &apos; and &#N; / &#xN;, which are decoded. Text outside a font
// tag is taken as it is with the defaults below. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace enginecomposite {

struct FontTag {
    int size = 32;
    uint8_t alpha = 255;
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    std::string face;  // UTF-8; "" the default family
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeout = false;
    std::string text;  // UTF-8, references decoded
};

// Reads html. Throws enginecommon::EngineError ERR_BAD_PARAM naming the
// attribute for a size that is not a whole number, a colour that is not
// #AARRGGBB or #RRGGBB, or an unknown style word.
FontTag ParseFontTag(const std::string& html);

// Decodes the character references of text (unknown ones stay as written).
std::string DecodeHtmlText(const std::string& text);

}  // namespace enginecomposite
