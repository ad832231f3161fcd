// Language codes as streams carry them: both ISO 639-2 forms, ISO 639-1 and
// its withdrawn codes, named and turned into the codes containers take.
#include <gtest/gtest.h>

#include "sysutils_language.h"

namespace {

// Whichever form comes in, language_code3 gives one: fre and fra both yield fra, ger yields deu
// and the withdrawn iw yields heb. Case is ignored, as ENG shows. An unknown code, an empty one
// and und yield empty strings.
TEST(LanguageCodes, EveryFormOfACodeNamesTheSameLanguage) {
    struct Case {
        const char* code;
        const char* name;
        const char* code3;
    };
    const Case cases[] = {
        {"en", "English", "eng"},   {"ENG", "English", "eng"}, {"fr", "French", "fra"},
        {"fre", "French", "fra"},   {"fra", "French", "fra"},  {"ger", "German", "deu"},
        {"zh", "Chinese", "zho"},   {"chi", "Chinese", "zho"}, {"iw", "Hebrew", "heb"},
        {"nb", "Norwegian Bokmål", "nob"}, {"xx", "", ""},     {"", "", ""},
        {"und", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarvoBased::language_name(c.code), c.name) << c.code;
        EXPECT_EQ(TarvoBased::language_code3(c.code), c.code3) << c.code;
    }
}

// Parts are joined by single spaces and a missing one is left out: 0 channels or an empty codec.
// An empty language reads Unknown, while qaa stands as its own code.
TEST(LanguageCodes, SoundTrackLabels) {
    EXPECT_EQ(TarvoBased::sound_track_label("eng", "ac3", 2), "English ac3 2ch");
    EXPECT_EQ(TarvoBased::sound_track_label("fr", "ac3", 1), "French ac3 1ch");
    EXPECT_EQ(TarvoBased::sound_track_label("", "lpcm", 6), "Unknown lpcm 6ch");
    EXPECT_EQ(TarvoBased::sound_track_label("qaa", "dts", 0), "qaa dts");
    EXPECT_EQ(TarvoBased::sound_track_label("deu", "", 2), "German 2ch");
}

}  // namespace
