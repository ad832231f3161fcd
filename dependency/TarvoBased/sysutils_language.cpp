#include "sysutils_language.h"

#include "sysutils_string.h"

namespace TarvoBased {
namespace {

struct Language {
    const char* alpha2;         // ISO 639-1
    const char* alpha3;         // ISO 639-2, terminology form
    const char* bibliographic;  // ISO 639-2, bibliographic form where it differs
    const char* name;
};

// Every ISO 639-1 language, by its code.
const Language kLanguages[] = {
    {"aa", "aar", nullptr, "Afar"},
    {"ab", "abk", nullptr, "Abkhazian"},
    {"ae", "ave", nullptr, "Avestan"},
    {"af", "afr", nullptr, "Afrikaans"},
    {"ak", "aka", nullptr, "Akan"},
    {"am", "amh", nullptr, "Amharic"},
    {"an", "arg", nullptr, "Aragonese"},
    {"ar", "ara", nullptr, "Arabic"},
    {"as", "asm", nullptr, "Assamese"},
    {"av", "ava", nullptr, "Avaric"},
    {"ay", "aym", nullptr, "Aymara"},
    {"az", "aze", nullptr, "Azerbaijani"},
    {"ba", "bak", nullptr, "Bashkir"},
    {"be", "bel", nullptr, "Belarusian"},
    {"bg", "bul", nullptr, "Bulgarian"},
    {"bh", "bih", nullptr, "Bihari languages"},
    {"bi", "bis", nullptr, "Bislama"},
    {"bm", "bam", nullptr, "Bambara"},
    {"bn", "ben", nullptr, "Bengali"},
    {"bo", "bod", "tib", "Tibetan"},
    {"br", "bre", nullptr, "Breton"},
    {"bs", "bos", nullptr, "Bosnian"},
    {"ca", "cat", nullptr, "Catalan"},
    {"ce", "che", nullptr, "Chechen"},
    {"ch", "cha", nullptr, "Chamorro"},
    {"co", "cos", nullptr, "Corsican"},
    {"cr", "cre", nullptr, "Cree"},
    {"cs", "ces", "cze", "Czech"},
    {"cu", "chu", nullptr, "Church Slavic"},
    {"cv", "chv", nullptr, "Chuvash"},
    {"cy", "cym", "wel", "Welsh"},
    {"da", "dan", nullptr, "Danish"},
    {"de", "deu", "ger", "German"},
    {"dv", "div", nullptr, "Divehi"},
    {"dz", "dzo", nullptr, "Dzongkha"},
    {"ee", "ewe", nullptr, "Ewe"},
    {"el", "ell", "gre", "Greek"},
    {"en", "eng", nullptr, "English"},
    {"eo", "epo", nullptr, "Esperanto"},
    {"es", "spa", nullptr, "Spanish"},
    {"et", "est", nullptr, "Estonian"},
    {"eu", "eus", "baq", "Basque"},
    {"fa", "fas", "per", "Persian"},
    {"ff", "ful", nullptr, "Fulah"},
    {"fi", "fin", nullptr, "Finnish"},
    {"fj", "fij", nullptr, "Fijian"},
    {"fo", "fao", nullptr, "Faroese"},
    {"fr", "fra", "fre", "French"},
    {"fy", "fry", nullptr, "Western Frisian"},
    {"ga", "gle", nullptr, "Irish"},
    {"gd", "gla", nullptr, "Gaelic"},
    {"gl", "glg", nullptr, "Galician"},
    {"gn", "grn", nullptr, "Guarani"},
    {"gu", "guj", nullptr, "Gujarati"},
    {"gv", "glv", nullptr, "Manx"},
    {"ha", "hau", nullptr, "Hausa"},
    {"he", "heb", nullptr, "Hebrew"},
    {"hi", "hin", nullptr, "Hindi"},
    {"ho", "hmo", nullptr, "Hiri Motu"},
    {"hr", "hrv", nullptr, "Croatian"},
    {"ht", "hat", nullptr, "Haitian"},
    {"hu", "hun", nullptr, "Hungarian"},
    {"hy", "hye", "arm", "Armenian"},
    {"hz", "her", nullptr, "Herero"},
    {"ia", "ina", nullptr, "Interlingua"},
    {"id", "ind", nullptr, "Indonesian"},
    {"ie", "ile", nullptr, "Interlingue"},
    {"ig", "ibo", nullptr, "Igbo"},
    {"ii", "iii", nullptr, "Sichuan Yi"},
    {"ik", "ipk", nullptr, "Inupiaq"},
    {"io", "ido", nullptr, "Ido"},
    {"is", "isl", "ice", "Icelandic"},
    {"it", "ita", nullptr, "Italian"},
    {"iu", "iku", nullptr, "Inuktitut"},
    {"ja", "jpn", nullptr, "Japanese"},
    {"jv", "jav", nullptr, "Javanese"},
    {"ka", "kat", "geo", "Georgian"},
    {"kg", "kon", nullptr, "Kongo"},
    {"ki", "kik", nullptr, "Kikuyu"},
    {"kj", "kua", nullptr, "Kuanyama"},
    {"kk", "kaz", nullptr, "Kazakh"},
    {"kl", "kal", nullptr, "Kalaallisut"},
    {"km", "khm", nullptr, "Central Khmer"},
    {"kn", "kan", nullptr, "Kannada"},
    {"ko", "kor", nullptr, "Korean"},
    {"kr", "kau", nullptr, "Kanuri"},
    {"ks", "kas", nullptr, "Kashmiri"},
    {"ku", "kur", nullptr, "Kurdish"},
    {"kv", "kom", nullptr, "Komi"},
    {"kw", "cor", nullptr, "Cornish"},
    {"ky", "kir", nullptr, "Kirghiz"},
    {"la", "lat", nullptr, "Latin"},
    {"lb", "ltz", nullptr, "Luxembourgish"},
    {"lg", "lug", nullptr, "Ganda"},
    {"li", "lim", nullptr, "Limburgan"},
    {"ln", "lin", nullptr, "Lingala"},
    {"lo", "lao", nullptr, "Lao"},
    {"lt", "lit", nullptr, "Lithuanian"},
    {"lu", "lub", nullptr, "Luba-Katanga"},
    {"lv", "lav", nullptr, "Latvian"},
    {"mg", "mlg", nullptr, "Malagasy"},
    {"mh", "mah", nullptr, "Marshallese"},
    {"mi", "mri", "mao", "Maori"},
    {"mk", "mkd", "mac", "Macedonian"},
    {"ml", "mal", nullptr, "Malayalam"},
    {"mn", "mon", nullptr, "Mongolian"},
    {"mr", "mar", nullptr, "Marathi"},
    {"ms", "msa", "may", "Malay"},
    {"mt", "mlt", nullptr, "Maltese"},
    {"my", "mya", "bur", "Burmese"},
    {"na", "nau", nullptr, "Nauru"},
    {"nb", "nob", nullptr, "Norwegian Bokmål"},
    {"nd", "nde", nullptr, "North Ndebele"},
    {"ne", "nep", nullptr, "Nepali"},
    {"ng", "ndo", nullptr, "Ndonga"},
    {"nl", "nld", "dut", "Dutch"},
    {"nn", "nno", nullptr, "Norwegian Nynorsk"},
    {"no", "nor", nullptr, "Norwegian"},
    {"nr", "nbl", nullptr, "South Ndebele"},
    {"nv", "nav", nullptr, "Navajo"},
    {"ny", "nya", nullptr, "Chichewa"},
    {"oc", "oci", nullptr, "Occitan"},
    {"oj", "oji", nullptr, "Ojibwa"},
    {"om", "orm", nullptr, "Oromo"},
    {"or", "ori", nullptr, "Oriya"},
    {"os", "oss", nullptr, "Ossetian"},
    {"pa", "pan", nullptr, "Panjabi"},
    {"pi", "pli", nullptr, "Pali"},
    {"pl", "pol", nullptr, "Polish"},
    {"ps", "pus", nullptr, "Pushto"},
    {"pt", "por", nullptr, "Portuguese"},
    {"qu", "que", nullptr, "Quechua"},
    {"rm", "roh", nullptr, "Romansh"},
    {"rn", "run", nullptr, "Rundi"},
    {"ro", "ron", "rum", "Romanian"},
    {"ru", "rus", nullptr, "Russian"},
    {"rw", "kin", nullptr, "Kinyarwanda"},
    {"sa", "san", nullptr, "Sanskrit"},
    {"sc", "srd", nullptr, "Sardinian"},
    {"sd", "snd", nullptr, "Sindhi"},
    {"se", "sme", nullptr, "Northern Sami"},
    {"sg", "sag", nullptr, "Sango"},
    {"si", "sin", nullptr, "Sinhala"},
    {"sk", "slk", "slo", "Slovak"},
    {"sl", "slv", nullptr, "Slovenian"},
    {"sm", "smo", nullptr, "Samoan"},
    {"sn", "sna", nullptr, "Shona"},
    {"so", "som", nullptr, "Somali"},
    {"sq", "sqi", "alb", "Albanian"},
    {"sr", "srp", nullptr, "Serbian"},
    {"ss", "ssw", nullptr, "Swati"},
    {"st", "sot", nullptr, "Southern Sotho"},
    {"su", "sun", nullptr, "Sundanese"},
    {"sv", "swe", nullptr, "Swedish"},
    {"sw", "swa", nullptr, "Swahili"},
    {"ta", "tam", nullptr, "Tamil"},
    {"te", "tel", nullptr, "Telugu"},
    {"tg", "tgk", nullptr, "Tajik"},
    {"th", "tha", nullptr, "Thai"},
    {"ti", "tir", nullptr, "Tigrinya"},
    {"tk", "tuk", nullptr, "Turkmen"},
    {"tl", "tgl", nullptr, "Tagalog"},
    {"tn", "tsn", nullptr, "Tswana"},
    {"to", "ton", nullptr, "Tonga"},
    {"tr", "tur", nullptr, "Turkish"},
    {"ts", "tso", nullptr, "Tsonga"},
    {"tt", "tat", nullptr, "Tatar"},
    {"tw", "twi", nullptr, "Twi"},
    {"ty", "tah", nullptr, "Tahitian"},
    {"ug", "uig", nullptr, "Uighur"},
    {"uk", "ukr", nullptr, "Ukrainian"},
    {"ur", "urd", nullptr, "Urdu"},
    {"uz", "uzb", nullptr, "Uzbek"},
    {"ve", "ven", nullptr, "Venda"},
    {"vi", "vie", nullptr, "Vietnamese"},
    {"vo", "vol", nullptr, "Volapük"},
    {"wa", "wln", nullptr, "Walloon"},
    {"wo", "wol", nullptr, "Wolof"},
    {"xh", "xho", nullptr, "Xhosa"},
    {"yi", "yid", nullptr, "Yiddish"},
    {"yo", "yor", nullptr, "Yoruba"},
    {"za", "zha", nullptr, "Zhuang"},
    {"zh", "zho", "chi", "Chinese"},
    {"zu", "zul", nullptr, "Zulu"},
};

// Codes ISO 639-1 once had, which older discs still carry.
struct Alias {
    const char* old;
    const char* current;
};
const Alias kWithdrawn[] = {{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};

const Language* find(const std::string& code) {
    std::string key = to_lower_case(code);
    for (const Alias& alias : kWithdrawn) {
        if (key == alias.old) {
            key = alias.current;
        }
    }
    for (const Language& language : kLanguages) {
        if (key == language.alpha2 || key == language.alpha3 ||
            (language.bibliographic != nullptr && key == language.bibliographic)) {
            return &language;
        }
    }
    return nullptr;
}

}  // namespace

std::string language_name(const std::string& code) {
    const Language* language = find(code);
    return language != nullptr ? language->name : "";
}

std::string language_label(const std::string& code) {
    const std::string name = language_name(code);
    return name.empty() ? code : name;
}

std::string language_code3(const std::string& code) {
    const Language* language = find(code);
    return language != nullptr ? language->alpha3 : "";
}

std::string sound_track_label(const std::string& language, const std::string& codec, int channels) {
    std::string label = language.empty() ? "Unknown" : language_label(language);
    if (!codec.empty()) {
        label += " " + codec;
    }
    if (channels > 0) {
        label += " " + std::to_string(channels) + "ch";
    }
    return label;
}

}  // namespace TarvoBased
