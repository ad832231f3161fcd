#include "Languages.h"

#include <cctype>
#include <cstring>

namespace enginedvd {
namespace {

struct Language {
    const char* code;
    const char* name;
};

const Language kLanguages[] = {
    {"ar", "Arabic"},   {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},
    {"da", "Danish"},   {"de", "German"},     {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},  {"et", "Estonian"},   {"fa", "Persian"},    {"fi", "Finnish"},
    {"fr", "French"},   {"ga", "Irish"},      {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"}, {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},  {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},  {"ms", "Malay"},      {"nl", "Dutch"},      {"no", "Norwegian"},
    {"pl", "Polish"},   {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},   {"sl", "Slovenian"},  {"sr", "Serbian"},    {"sv", "Swedish"},
    {"th", "Thai"},     {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
    {"zh", "Chinese"},
};

}  // namespace

std::string languageName(const std::string& code) {
    std::string lower;
    for (char c : code) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Language& language : kLanguages) {
        if (lower == language.code) {
            return language.name;
        }
    }
    return code;
}

}  // namespace enginedvd
