#include "tracklabels.h"

#include "AVBased/avbase_types.h"
#include "sysutils_language.h"

QString languageLabel(const char* language) {
    if (language == nullptr || language[0] == '\0') {
        return QString();
    }
    return QString::fromStdString(TarvoBased::language_label(language));
}

QString soundTrackLabel(const AVBased::StreamInfo& stream) {
    return QString::fromStdString(TarvoBased::sound_track_label(
        stream.language != nullptr ? stream.language : "",
        stream.codec != nullptr ? stream.codec : "", stream.channels));
}
