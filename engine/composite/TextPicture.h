// Draws the text of a font tag (FontTag.h) into a transparent picture with
// Qt's text layout: the face is matched through fontconfig (a missing face
// falls back to a similar one, and characters the face lacks, Chinese for
// instance, are taken from a font that has them), the size is the font's
// pixel size, line breaks in the text start new lines. The picture is the
// text's own measured box, with room for italic overhang.
//
// Needs the program's QGuiApplication (fonts are reached through it); any
// thread may draw once it exists. Thread-safe.
#pragma once

#include <string>

#include "FontTag.h"
#include "RgbaPicture.h"

namespace enginecomposite {

// The text drawn in the tag's colour and style. An empty text or a size
// of 0 gives an empty picture. Throws enginecommon::EngineError:
// ERR_BAD_STATE without a QGuiApplication, ERR_NO_MEMORY for a text too
// large to draw.
RgbaPicture DrawFontTag(const FontTag& tag);

// ParseFontTag, then DrawFontTag.
RgbaPicture DrawHtmlText(const std::string& html);

}  // namespace enginecomposite
