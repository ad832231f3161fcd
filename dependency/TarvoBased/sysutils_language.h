// Languages as media streams name them: by ISO 639-1 codes ("en", as DVDs
// do) or by ISO 639-2 codes ("eng"; "fra" or "fre", as Blu-ray discs and
// most containers do). Every language of ISO 639-1 is known, with its
// ISO 639-2 codes and its English name.
//
// Stateless free functions; any thread; nothing throws but std::bad_alloc.
#pragma once

#include <string>

namespace TarvoBased {

// The English name of a language code of either kind, ignoring case
// ("en", "eng", "fre", "fra": "English", "French"); "" when the code is
// not known.
std::string language_name(const std::string& code);

// The English name of a language code, else the code as it stands.
std::string language_label(const std::string& code);

// The ISO 639-2 code (the terminology form, "fra", "deu") of a language
// code of either kind, ignoring case; "" when the code is not known.
std::string language_code3(const std::string& code);

// The label of a sound track: "English ac3 2ch". The language is named by
// its English name; a text that is no known code is shown as it is, an
// empty one as "Unknown". The channel count is left out when it is 0 and
// the codec when it is empty.
std::string sound_track_label(const std::string& language, const std::string& codec, int channels);

}  // namespace TarvoBased
