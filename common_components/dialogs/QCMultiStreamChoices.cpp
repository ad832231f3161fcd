#include "QCMultiStreamChoices.h"

#include <QComboBox>
#include <QStringList>

#include "AVBased/profile.h"

namespace {

const char kOriginal[] = "original";
const char kAuto[] = "auto";

// A stored code and the word its box shows for it.
struct CodeName {
    const char* stored;
    const char* name;
};
const CodeName kSizeNames[] = {{"0*0", kOriginal}, {"-1*-1", kAuto}};
const CodeName kFrameRateNames[] = {{"0", kOriginal}, {"-1", kAuto}};
const CodeName kBitrateNames[] = {
    {"-1", kAuto},           {"0", kOriginal},     {"1", "high quality"},
    {"2", "medium quality"}, {"3", "low quality"},
};
const CodeName kChannelNames[] = {
    {"1", "Mono"},
    {"2", "Stereo"},
    {"6", "5.1 Channels"},
    {"8", "7.1 Channels"},
};

// The code of a word of table (from name to stored), or the word of a code
// (from stored to name); null when table has no such entry.
template <size_t N>
const char* lookUp(const CodeName (&table)[N], const char* CodeName::*from,
                   const char* CodeName::*to, const QString& text) {
    for (const CodeName& entry : table) {
        if (text == QLatin1String(entry.*from)) {
            return entry.*to;
        }
    }
    return nullptr;
}

// The code of a word of table, or null.
template <size_t N>
const char* codeOf(const CodeName (&table)[N], const QString& shown) {
    return lookUp(table, &CodeName::name, &CodeName::stored, shown);
}

// The word of a code of table, or null.
template <size_t N>
const char* nameOf(const CodeName (&table)[N], const QString& choice) {
    return lookUp(table, &CodeName::stored, &CodeName::name, choice);
}

}  // namespace

QString QCMultiStreamChoices::StoredValue(Kind kind, const QString& shown) {
    const char* code = nullptr;
    switch (kind) {
        case VIDEO_SIZE:
            code = codeOf(kSizeNames, shown);
            break;
        case VIDEO_FRAME_RATE:
            code = codeOf(kFrameRateNames, shown);
            break;
        case VIDEO_BITRATE:
            code = codeOf(kBitrateNames, shown);
            break;
        case AUDIO_CHANNELS:
            code = codeOf(kChannelNames, shown);
            break;
        default:
            return shown;
    }
    if (code != nullptr) {
        return QLatin1String(code);
    }
    return kind == AUDIO_CHANNELS ? shown : shown.trimmed();
}

QString QCMultiStreamChoices::ShownText(Kind kind, const QString& choice) {
    const char* name = kind == VIDEO_BITRATE    ? nameOf(kBitrateNames, choice)
                       : kind == AUDIO_CHANNELS ? nameOf(kChannelNames, choice)
                                                : nullptr;
    return name != nullptr ? QLatin1String(name) : choice;
}

void QCMultiStreamChoices::FillComboBox(Kind kind, AVBased::IProfileChoices* choices,
                                        QComboBox* box, const QString& current) {
    const char* values = choices != nullptr ? choices->GetValues() : nullptr;
    const QStringList items = QString::fromUtf8(values != nullptr ? values : "")
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    box->clear();
    box->setEnabled(true);
    int selected = -1;
    for (const QString& item : items) {
        const QString shown = ShownText(kind, item);
        const QString stored = StoredValue(kind, shown);
        if (selected < 0 && stored == current) {
            selected = box->count();
        }
        box->addItem(shown, stored);
    }
    if (selected < 0 && choices != nullptr) {
        selected = choices->GetDefaultIndex();
    }
    if (selected < 0 || selected >= box->count()) {
        selected = box->count() > 0 ? 0 : -1;
    }
    box->setCurrentIndex(selected);
}

QString QCMultiStreamChoices::ComboValue(const QComboBox* box, const QString& fallback) {
    if (box->currentIndex() < 0) {
        return fallback;
    }
    return box->currentData().toString();
}
