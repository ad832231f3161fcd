#include "profileOptionNames.h"

#include <climits>

namespace {

const char kOriginal[] = "original";
const char kAuto[] = "auto";

bool names(const QString& name, const QString& text) {
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList OptionNameMap::translate(const QStringList& items) const {
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items) {
        const int key = item.toInt();
        out.append(m_names.contains(key) ? m_names.value(key) : item);
    }
    return out;
}

int OptionNameMap::valueOf(const QString& text) const {
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
        if (names(it.value(), text)) {
            return it.key();
        }
    }
    return INT_MAX;
}

QString OptionNameMap::nameOf(int key) const {
    return m_names.value(key);
}

OptionNameTable::OptionNameTable()
    : channelNames({{1, QStringLiteral("Mono")},
                    {2, QStringLiteral("Stereo")},
                    {6, QStringLiteral("5.1 Channels")},
                    {8, QStringLiteral("7.1 Channels")}}),
      bitrateNames({{-1, QLatin1String(kAuto)},
                    {0, QLatin1String(kOriginal)},
                    {1, QStringLiteral("high quality")},
                    {2, QStringLiteral("medium quality")},
                    {3, QStringLiteral("low quality")}}),
      frameRateNames({{-1, QLatin1String(kAuto)}, {0, QLatin1String(kOriginal)}}),
      mode3DNames({{1, QStringLiteral("Red/Blue Anaglyph")},
                   {2, QStringLiteral("Red/Green Anaglyph")},
                   {3, QStringLiteral("Left/Right Mode")},
                   {4, QStringLiteral("Top/Bottom Mode")}}) {}

QString OptionNameTable::originalText() const {
    return QLatin1String(kOriginal);
}

QString OptionNameTable::autoText() const {
    return QLatin1String(kAuto);
}

bool OptionNameTable::isOriginalText(const QString& text) const {
    return names(QLatin1String(kOriginal), text);
}

bool OptionNameTable::isAutoText(const QString& text) const {
    return names(QLatin1String(kAuto), text);
}

const OptionNameTable& optionNameTable() {
    static const OptionNameTable table;
    return table;
}
