#include "profileOptionNames.h"

#include <QCoreApplication>
#include <climits>

namespace {

// The names are translated in the context "QObject", the Chinese text being
// the comment the catalog takes as its translation.
const char kContext[] = "QObject";

const OptionNameMap::Name kOriginal = QT_TRANSLATE_NOOP3("QObject", "original", "原始");
const OptionNameMap::Name kAuto = QT_TRANSLATE_NOOP3("QObject", "auto", "自动");

QString translated(const OptionNameMap::Name& name) {
    return QCoreApplication::translate(kContext, name.english, name.chinese);
}

bool names(const OptionNameMap::Name& name, const QString& text) {
    return text.compare(QLatin1String(name.english), Qt::CaseInsensitive) == 0 ||
           text.compare(translated(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList OptionNameMap::translate(const QStringList& items) const {
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items) {
        const int key = item.toInt();
        out.append(m_names.contains(key) ? translated(m_names.value(key)) : item);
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
    return m_names.contains(key) ? translated(m_names.value(key)) : QString();
}

OptionNameTable::OptionNameTable()
    : channelNames({{1, QT_TRANSLATE_NOOP3("QObject", "Mono", "单声道")},
                    {2, QT_TRANSLATE_NOOP3("QObject", "Stereo", "立体声")},
                    {6, QT_TRANSLATE_NOOP3("QObject", "5.1 Channels", "5.1 声道")},
                    {8, QT_TRANSLATE_NOOP3("QObject", "7.1 Channels", "7.1 声道")}}),
      bitrateNames({{-1, kAuto},
                    {0, kOriginal},
                    {1, QT_TRANSLATE_NOOP3("QObject", "high quality", "高质量")},
                    {2, QT_TRANSLATE_NOOP3("QObject", "medium quality", "中等质量")},
                    {3, QT_TRANSLATE_NOOP3("QObject", "low quality", "低质量")}}),
      frameRateNames({{-1, kAuto}, {0, kOriginal}}),
      mode3DNames({{1, QT_TRANSLATE_NOOP3("QObject", "Red/Blue Anaglyph", "红/蓝 立体")},
                   {2, QT_TRANSLATE_NOOP3("QObject", "Red/Green Anaglyph", "红/绿 立体")},
                   {3, QT_TRANSLATE_NOOP3("QObject", "Left/Right Mode", "左右模式")},
                   {4, QT_TRANSLATE_NOOP3("QObject", "Top/Bottom Mode", "上下模式")}}) {}

QString OptionNameTable::originalText() const {
    return translated(kOriginal);
}

QString OptionNameTable::autoText() const {
    return translated(kAuto);
}

bool OptionNameTable::isOriginalText(const QString& text) const {
    return names(kOriginal, text);
}

bool OptionNameTable::isAutoText(const QString& text) const {
    return names(kAuto, text);
}

const OptionNameTable& optionNameTable() {
    static const OptionNameTable table;
    return table;
}
