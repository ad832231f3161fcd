// Names of the languages DVDs tag their streams with (ISO 639-1 codes).
#pragma once

#include <string>

namespace enginedvd {

// The English name of a two-letter language code ("en": "English"),
// ignoring case; the code itself when the table lacks it; "" for "".
std::string languageName(const std::string& code);

}  // namespace enginedvd
