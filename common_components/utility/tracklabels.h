// How the windows name a track of a source: its language by name and a
// sound track as "English ac3 2ch", the rule the DVD importer's track
// descriptions follow, so that the tracks of every kind of disc read alike.
//
// Stateless free functions; any thread; nothing throws.
#pragma once

#include <QString>

namespace AVBased {
struct StreamInfo;
}

// The English name of a language code ("eng", "fre", "en": "English",
// "French"); the text itself when it is no known code; "" for none.
QString languageLabel(const char* language);

// A sound track: its language's name ("Unknown" without one), codec and
// channel count (left out when unknown): "English ac3 2ch".
QString soundTrackLabel(const AVBased::StreamInfo& stream);
